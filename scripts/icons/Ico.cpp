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

// What the icon's directory says of one image, and the image's bytes.
struct TImage {
  unsigned Size, Colours, Bits;
  std::string Data;
};

// The bitmap header; the height counts colour and mask.
void PutBitmapHeader(std::string& Out, unsigned Size, unsigned Bits) {
  Put32(Out, 40);
  Put32(Out, Size);
  Put32(Out, 2 * Size);
  Put16(Out, 1);
  Put16(Out, Bits);
  for (int I = 0; I < 6; ++I) Put32(Out, 0);
}

// Rows bottom up, each padded to whole 32-bit words; a set bit marks a fully
// transparent pixel.
void PutMask(std::string& Out, const TIcon& Icon) {
  const unsigned W = static_cast<unsigned>(Icon.Width), H = static_cast<unsigned>(Icon.Height);
  for (unsigned Y = H; Y-- > 0;) {
    std::string Row((W + 31) / 32 * 4, '\0');
    for (unsigned X = 0; X < W; ++X)
      if ((Icon.Argb[Y * W + X] >> 24) == 0) Row[X / 8] = static_cast<char>(Row[X / 8] | (0x80 >> (X % 8)));
    Out += Row;
  }
}

// At most 16 colours, 4 bits a pixel.
TImage SixteenColours(const TIcon& Icon) {
  // Index 0 is black: a transparent pixel is black under its mask bit, so
  // that it leaves the screen as it is.
  std::vector<std::uint32_t> Palette{0xFF000000u};
  std::vector<unsigned> Index;
  for (std::uint32_t Argb : Icon.Argb) {
    if ((Argb >> 24) == 0) {
      Index.push_back(0);
      continue;
    }
    if ((Argb >> 24) != 0xFF) throw std::runtime_error("a partly transparent pixel where 16 colours are wanted");
    unsigned I = 0;
    while (I < Palette.size() && Palette[I] != Argb) ++I;
    if (I == Palette.size()) Palette.push_back(Argb);
    Index.push_back(I);
  }
  if (Palette.size() > 16) throw std::runtime_error("more than 16 colours");
  Palette.resize(16, 0xFF000000u);

  const unsigned W = static_cast<unsigned>(Icon.Width), H = static_cast<unsigned>(Icon.Height);
  std::string Out;
  PutBitmapHeader(Out, W, 4);
  for (std::uint32_t Argb : Palette) {
    Out += static_cast<char>(Argb & 0xFF);  // blue, green, red, unused
    Out += static_cast<char>((Argb >> 8) & 0xFF);
    Out += static_cast<char>((Argb >> 16) & 0xFF);
    Out += '\0';
  }
  // Rows bottom up; the leftmost pixel in the high bits.
  for (unsigned Y = H; Y-- > 0;) {
    std::string Row((W * 4 + 31) / 32 * 4, '\0');
    for (unsigned X = 0; X < W; ++X)
      Row[X / 2] = static_cast<char>(static_cast<unsigned char>(Row[X / 2]) | (Index[Y * W + X] << (X % 2 ? 0 : 4)));
    Out += Row;
  }
  PutMask(Out, Icon);
  return {W, 16, 4, Out};
}

// Full colour with alpha, 32 bits a pixel; the mask is for the systems that
// read no alpha.
TImage FullColour(const TIcon& Icon) {
  const unsigned W = static_cast<unsigned>(Icon.Width), H = static_cast<unsigned>(Icon.Height);
  std::string Out;
  PutBitmapHeader(Out, W, 32);
  for (unsigned Y = H; Y-- > 0;)
    for (unsigned X = 0; X < W; ++X) Put32(Out, Icon.Argb[Y * W + X]);  // blue, green, red, alpha
  PutMask(Out, Icon);
  return {W, 0, 32, Out};
}

}  // namespace

std::string IcoFile(const TIcon& Icon) {
  if (Icon.Width != Icon.Height) throw std::runtime_error("a Windows icon is square");
  std::vector<TImage> Images;
  for (int Size : IcoSizes) {
    if (Size == Icon.Width)
      Images.push_back(SixteenColours(Icon));
    else if (Size == 256)
      Images.push_back({256, 0, 32, PngFile(Resampled(Icon, Size))});
    else
      Images.push_back(FullColour(Resampled(Icon, Size)));
  }

  std::string Out;
  Put16(Out, 0);  // the file header: icons, and how many
  Put16(Out, 1);
  Put16(Out, static_cast<unsigned>(Images.size()));
  std::uint32_t Offset = static_cast<std::uint32_t>(6 + 16 * Images.size());
  for (const TImage& Image : Images) {
    Out += static_cast<char>(Image.Size & 0xFF);  // 0 stands for 256
    Out += static_cast<char>(Image.Size & 0xFF);
    Out += static_cast<char>(Image.Colours);  // 0: more than 255
    Out += '\0';
    Put16(Out, 1);  // planes
    Put16(Out, Image.Bits);
    Put32(Out, static_cast<std::uint32_t>(Image.Data.size()));
    Put32(Out, Offset);
    Offset += static_cast<std::uint32_t>(Image.Data.size());
  }
  for (const TImage& Image : Images) Out += Image.Data;
  return Out;
}
