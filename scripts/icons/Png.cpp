#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "IconFiles.h"

namespace {

using TBytes = std::vector<unsigned char>;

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

// A zlib stream of stored (uncompressed) deflate blocks: an icon is a few
// kilobytes, and this needs no library.
TBytes StoredZlib(const TBytes& Raw) {
  TBytes Out{0x78, 0x01};
  std::size_t At = 0;
  do {
    const std::size_t Size = std::min<std::size_t>(Raw.size() - At, 0xFFFF);
    const bool Last = At + Size == Raw.size();
    Out.push_back(Last ? 1 : 0);
    Out.push_back(static_cast<unsigned char>(Size));
    Out.push_back(static_cast<unsigned char>(Size >> 8));
    Out.push_back(static_cast<unsigned char>(~Size));
    Out.push_back(static_cast<unsigned char>(~Size >> 8));
    Out.insert(Out.end(), Raw.begin() + static_cast<std::ptrdiff_t>(At),
               Raw.begin() + static_cast<std::ptrdiff_t>(At + Size));
    At += Size;
  } while (At < Raw.size());
  std::uint32_t A = 1, B = 0;
  for (unsigned char Byte : Raw) {
    A = (A + Byte) % 65521;
    B = (B + A) % 65521;
  }
  PutBig32(Out, B << 16 | A);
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

// No filtering: the rows go as they are.
std::string PngFile(const TIcon& Icon) {
  TBytes Out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TBytes Header;
  PutBig32(Header, static_cast<std::uint32_t>(Icon.Width));
  PutBig32(Header, static_cast<std::uint32_t>(Icon.Height));
  Header.insert(Header.end(), {8, 6, 0, 0, 0});  // depth, RGBA, deflate, no filter method, no interlace
  PutChunk(Out, "IHDR", Header);
  TBytes Raw;
  for (int Y = 0; Y < Icon.Height; ++Y) {
    Raw.push_back(0);  // filter type: none
    for (int X = 0; X < Icon.Width; ++X) {
      const std::uint32_t P = Icon.Argb[static_cast<std::size_t>(Y * Icon.Width + X)];
      Raw.insert(Raw.end(), {static_cast<unsigned char>(P >> 16), static_cast<unsigned char>(P >> 8),
                             static_cast<unsigned char>(P), static_cast<unsigned char>(P >> 24)});
    }
  }
  PutChunk(Out, "IDAT", StoredZlib(Raw));
  PutChunk(Out, "IEND", {});
  return std::string(Out.begin(), Out.end());
}

