#include "Graphics.h"

#include <array>

namespace {
// The layer's system colours, by index: a light face with black text.
constexpr std::array<std::uint32_t, 25> SystemColors = [] {
  std::array<std::uint32_t, 25> T{};
  T[8] = 0x000000;   // window text
  T[15] = 0xF0F0F0;  // button face
  T[16] = 0xA0A0A0;  // button shadow
  T[20] = 0xFFFFFF;  // button highlight
  T[21] = 0x696969;  // dark 3-D shadow
  return T;
}();
struct TColorName {
  const char* Name;
  TColor Color;
};
constexpr TColorName ColorNames[] = {
    {"clBlack", clBlack},         {"clWhite", clWhite},       {"clRed", clRed},
    {"clGreen", clGreen},         {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow}, {"clBtnHighlight", clBtnHighlight}, {"cl3DDkShadow", cl3DDkShadow},
};
}  // namespace

bool IdentToColor(const std::string& Name, TColor& Color) {
  for (const TColorName& Entry : ColorNames)
    if (Name == Entry.Name) {
      Color = Entry.Color;
      return true;
    }
  return false;
}

std::uint32_t ColorToRGB(TColor Color) {
  if (Color >= 0) return static_cast<std::uint32_t>(Color) & 0xFFFFFF;
  auto Index = static_cast<std::size_t>(Color & 0xFF);
  return Index < SystemColors.size() ? SystemColors[Index] : 0;
}

TBitmapCanvas::TBitmapCanvas(int Width, int Height, TColor Fill)
    : W(Width < 0 ? 0 : Width), H(Height < 0 ? 0 : Height), Background(Fill),
      Bits(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), Fill) {}

void TBitmapCanvas::SetPixel(int X, int Y, TColor Color) {
  if (Contains(X, Y)) Bits[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(X)] = Color;
}

TColor TBitmapCanvas::GetPixel(int X, int Y) {
  return Contains(X, Y) ? Bits[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(X)]
                        : Background;
}
