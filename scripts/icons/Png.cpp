#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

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

// Deflate's bits go least significant first; its Huffman codes most
// significant first.
class TBitWriter {
public:
  explicit TBitWriter(TBytes& AOut) : Out(AOut) {}
  void Bits(std::uint32_t Value, int Count) {
    for (int I = 0; I < Count; ++I) Bit(Value >> I & 1);
  }
  void Code(std::uint32_t Value, int Count) {
    for (int I = Count; I-- > 0;) Bit(Value >> I & 1);
  }
  void Flush() {
    if (Used) Out.push_back(Byte);
    Byte = 0;
    Used = 0;
  }

private:
  void Bit(std::uint32_t B) {
    Byte = static_cast<unsigned char>(Byte | B << Used);
    if (++Used == 8) Flush();
  }
  TBytes& Out;
  unsigned char Byte = 0;
  int Used = 0;
};

// A literal byte, a length's code or the end, in the fixed code.
void PutSymbol(TBitWriter& Bits, unsigned Symbol) {
  if (Symbol < 144) Bits.Code(0x30 + Symbol, 8);
  else if (Symbol < 256) Bits.Code(0x190 + Symbol - 144, 9);
  else if (Symbol < 280) Bits.Code(Symbol - 256, 7);
  else Bits.Code(0xC0 + Symbol - 280, 8);
}

// A copy of Length bytes from Distance back.
void PutMatch(TBitWriter& Bits, unsigned Length, unsigned Distance) {
  static constexpr unsigned LengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int LengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr unsigned DistanceBase[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                              33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static constexpr int DistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  unsigned L = 28;
  while (LengthBase[L] > Length) --L;
  PutSymbol(Bits, 257 + L);
  Bits.Bits(Length - LengthBase[L], LengthExtra[L]);
  unsigned D = 29;
  while (DistanceBase[D] > Distance) --D;
  Bits.Code(D, 5);
  Bits.Bits(Distance - DistanceBase[D], DistanceExtra[D]);
}

// A zlib stream of one deflate block in the fixed code, which repeats what
// came a pixel or a row before: an icon is mostly runs of one colour and rows
// like the one above, the more so when enlarged, and this needs no library.
TBytes Zlib(const TBytes& Raw, std::size_t Pixel, std::size_t Row) {
  TBytes Out{0x78, 0x01};
  TBitWriter Bits(Out);
  Bits.Bits(1, 1);  // the last block
  Bits.Bits(1, 2);  // in the fixed code
  for (std::size_t At = 0; At < Raw.size();) {
    std::size_t Best = 0, From = 0;
    for (std::size_t Distance : {Pixel, Row}) {
      if (Distance == 0 || Distance > At || Distance > 32768) continue;
      std::size_t Length = 0;
      while (Length < 258 && At + Length < Raw.size() && Raw[At + Length] == Raw[At + Length - Distance]) ++Length;
      if (Length > Best) Best = Length, From = Distance;
    }
    if (Best >= 3) {
      PutMatch(Bits, static_cast<unsigned>(Best), static_cast<unsigned>(From));
      At += Best;
    } else {
      PutSymbol(Bits, Raw[At++]);
    }
  }
  PutSymbol(Bits, 256);
  Bits.Flush();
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
  PutChunk(Out, "IDAT", Zlib(Raw, 4, 1 + 4 * static_cast<std::size_t>(Icon.Width)));
  PutChunk(Out, "IEND", {});
  return std::string(Out.begin(), Out.end());
}

