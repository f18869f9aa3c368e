#include "Graphics.h"

#include "Palette.h"

namespace {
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
  return SystemColorValue(Color & 0xFF);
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
