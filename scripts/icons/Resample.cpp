#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "IconFiles.h"

namespace {

// How much of source pixel From (of Old) the new pixel To (of New) covers, in
// units of 1 / (Old * New) of a source row: both measured on a line of Old * New.
long Overlap(int From, int To, int Old, int New) {
  const long Start = std::max(long{From} * New, long{To} * Old);
  const long End = std::min(long{From + 1} * New, long{To + 1} * Old);
  return std::max(0L, End - Start);
}

}  // namespace

TIcon Resampled(const TIcon& Icon, int Size) {
  if (Icon.Width <= 0 || Icon.Height <= 0 || Size <= 0 || Size > 256)
    throw std::runtime_error("cannot resample a " + std::to_string(Icon.Width) + "x" + std::to_string(Icon.Height) +
                             " picture to " + std::to_string(Size));
  TIcon Out{Size, Size, {}};
  Out.Argb.reserve(static_cast<std::size_t>(Size * Size));
  // Each new pixel is the average of what it covers, the colours weighted by
  // their opacity, so that a transparent neighbour lends no colour.
  const std::uint64_t Area = std::uint64_t(Icon.Width) * std::uint64_t(Icon.Height);
  for (int Y = 0; Y < Size; ++Y)
    for (int X = 0; X < Size; ++X) {
      std::uint64_t A = 0, R = 0, G = 0, B = 0;
      for (int SY = Y * Icon.Height / Size; SY < Icon.Height && SY * Size < (Y + 1) * Icon.Height; ++SY) {
        const long WY = Overlap(SY, Y, Icon.Height, Size);
        for (int SX = X * Icon.Width / Size; SX < Icon.Width && SX * Size < (X + 1) * Icon.Width; ++SX) {
          const std::uint64_t W = static_cast<std::uint64_t>(WY * Overlap(SX, X, Icon.Width, Size));
          const std::uint32_t P = Icon.Argb[static_cast<std::size_t>(SY * Icon.Width + SX)];
          const std::uint64_t Alpha = W * (P >> 24);
          A += Alpha;
          R += Alpha * ((P >> 16) & 0xFF);
          G += Alpha * ((P >> 8) & 0xFF);
          B += Alpha * (P & 0xFF);
        }
      }
      // A covered area weighs Icon's width times height, in the units above.
      const std::uint32_t Alpha = static_cast<std::uint32_t>((A + Area / 2) / Area);
      if (Alpha == 0) {
        Out.Argb.push_back(0);
        continue;
      }
      auto Channel = [&](std::uint64_t Sum) { return static_cast<std::uint32_t>((Sum + A / 2) / A); };
      Out.Argb.push_back(Alpha << 24 | Channel(R) << 16 | Channel(G) << 8 | Channel(B));
    }
  return Out;
}
