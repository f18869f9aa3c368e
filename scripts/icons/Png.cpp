#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <zlib.h>

#include "IconFiles.h"

namespace {

using TBytes = std::vector<unsigned char>;

void PutBig32(TBytes& Out, std::uint32_t V) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out.push_back(static_cast<unsigned char>(V >> Shift));
}

std::uint32_t Crc32(const unsigned char* Data, std::size_t Size) {
  static const std::array<std::uint32_t, 256> Table = [] {
    std::array<std::uint32_t, 256> T{};
    for (std::uint32_t N = 0; N < 256; ++N) {
      std::uint32_t C = N;
      for (int K = 0; K < 8; ++K) C = C & 1 ? 0xEDB88320u ^ (C >> 1) : C >> 1;
      T[N] = C;
    }
    return T;
  }();
  std::uint32_t C = 0xFFFFFFFFu;
  for (std::size_t I = 0; I < Size; ++I) C = Table[(C ^ Data[I]) & 0xFF] ^ (C >> 8);
  return C ^ 0xFFFFFFFFu;
}

// The rows compressed as tightly as zlib goes: a page's icon is fetched by
// every visitor, and a large one is mostly runs of a few colours.
TBytes Zlib(const TBytes& Raw) {
  uLongf Size = compressBound(static_cast<uLong>(Raw.size()));
  TBytes Out(Size);
  if (compress2(Out.data(), &Size, Raw.data(), static_cast<uLong>(Raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("cannot compress the icon's pixels");
  Out.resize(Size);
  return Out;
}

void PutChunk(TBytes& Out, const char Type[5], const TBytes& Data) {
  PutBig32(Out, static_cast<std::uint32_t>(Data.size()));
  const std::size_t Start = Out.size();
  Out.insert(Out.end(), Type, Type + 4);
  Out.insert(Out.end(), Data.begin(), Data.end());
  PutBig32(Out, Crc32(Out.data() + Start, Out.size() - Start));
}

}  // namespace

// No filtering: the rows go as they are, each pixel Scale times across and down.
std::string PngFile(const TIcon& Icon, int Scale) {
  TBytes Out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TBytes Header;
  PutBig32(Header, static_cast<std::uint32_t>(Icon.Width * Scale));
  PutBig32(Header, static_cast<std::uint32_t>(Icon.Height * Scale));
  Header.insert(Header.end(), {8, 6, 0, 0, 0});  // depth, RGBA, deflate, no filter method, no interlace
  PutChunk(Out, "IHDR", Header);
  TBytes Raw;
  for (int Y = 0; Y < Icon.Height * Scale; ++Y) {
    Raw.push_back(0);  // filter type: none
    for (int X = 0; X < Icon.Width * Scale; ++X) {
      const std::uint32_t P = Icon.Argb[static_cast<std::size_t>(Y / Scale * Icon.Width + X / Scale)];
      Raw.insert(Raw.end(), {static_cast<unsigned char>(P >> 16), static_cast<unsigned char>(P >> 8),
                             static_cast<unsigned char>(P), static_cast<unsigned char>(P >> 24)});
    }
  }
  PutChunk(Out, "IDAT", Zlib(Raw));
  PutChunk(Out, "IEND", {});
  return std::string(Out.begin(), Out.end());
}

