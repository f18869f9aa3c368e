#include <cstdint>
#include <stdexcept>
#include <vector>

#include "IconFiles.h"

namespace {

void Put16(std::string& Out, unsigned Value) {
  Out += static_cast<char>(Value & 0xFF);
  Out += static_cast<char>((Value >> 8) & 0xFF);
}

void Put32(std::string& Out, std::uint32_t Value) {
  Put16(Out, Value & 0xFFFF);
  Put16(Out, Value >> 16);
}

}  // namespace

std::string IcoFile(const TIcon& Icon) {
  // Index 0 is black: a transparent pixel is black under its mask bit, so
  // that it leaves the screen as it is.
  std::vector<std::uint32_t> Palette{0xFF000000u};
  std::vector<unsigned> Index;
  for (std::uint32_t Argb : Icon.Argb) {
    if ((Argb >> 24) == 0) {
      Index.push_back(0);
      continue;
    }
    unsigned I = 0;
    while (I < Palette.size() && Palette[I] != Argb) ++I;
    if (I == Palette.size()) Palette.push_back(Argb);
    Index.push_back(I);
  }
  if (Palette.size() > 16) throw std::runtime_error("more than 16 colours");
  Palette.resize(16, 0xFF000000u);

  const unsigned W = static_cast<unsigned>(Icon.Width), H = static_cast<unsigned>(Icon.Height);
  const unsigned ColourRow = (W * 4 + 31) / 32 * 4, MaskRow = (W + 31) / 32 * 4;
  const std::uint32_t ImageSize = 40 + 16 * 4 + (ColourRow + MaskRow) * H;

  std::string Out;
  Put16(Out, 0);  // the file header: one icon image
  Put16(Out, 1);
  Put16(Out, 1);
  Out += static_cast<char>(W & 0xFF);  // 0 stands for 256
  Out += static_cast<char>(H & 0xFF);
  Out += static_cast<char>(16);
  Out += '\0';
  Put16(Out, 1);  // planes
  Put16(Out, 4);  // bits per pixel
  Put32(Out, ImageSize);
  Put32(Out, 6 + 16);

  Put32(Out, 40);  // the bitmap header; the height counts colour and mask
  Put32(Out, W);
  Put32(Out, 2 * H);
  Put16(Out, 1);
  Put16(Out, 4);
  for (int I = 0; I < 6; ++I) Put32(Out, 0);
  for (std::uint32_t Argb : Palette) {
    Out += static_cast<char>(Argb & 0xFF);  // blue, green, red, unused
    Out += static_cast<char>((Argb >> 8) & 0xFF);
    Out += static_cast<char>((Argb >> 16) & 0xFF);
    Out += '\0';
  }
  // Rows bottom up; the leftmost pixel in the high bits.
  for (unsigned Y = H; Y-- > 0;) {
    std::string Row(ColourRow, '\0');
    for (unsigned X = 0; X < W; ++X)
      Row[X / 2] = static_cast<char>(static_cast<unsigned char>(Row[X / 2]) | (Index[Y * W + X] << (X % 2 ? 0 : 4)));
    Out += Row;
  }
  for (unsigned Y = H; Y-- > 0;) {
    std::string Row(MaskRow, '\0');
    for (unsigned X = 0; X < W; ++X)
      if ((Icon.Argb[Y * W + X] >> 24) == 0) Row[X / 8] = static_cast<char>(Row[X / 8] | (0x80 >> (X % 8)));
    Out += Row;
  }
  return Out;
}
