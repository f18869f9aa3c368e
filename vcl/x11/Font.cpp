#include "Font.h"

#include <cstdlib>
#include <string>

namespace {

// A family the system lacks falls back to sans-serif, not to whatever the default is.
XftFont* Open(Display* Dpy, int ScreenNumber, const TFont& F, double Size) {
  return XftFontOpen(Dpy, ScreenNumber, XFT_FAMILY, XftTypeString, F.Name.c_str(), XFT_FAMILY, XftTypeString, "sans-serif",
                     XFT_PIXEL_SIZE, XftTypeDouble, Size, XFT_WEIGHT, XftTypeInteger,
                     (F.Style & fsBold) ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM, XFT_SLANT, XftTypeInteger,
                     (F.Style & fsItalic) ? XFT_SLANT_ITALIC : XFT_SLANT_ROMAN, nullptr);
}

}  // namespace

TXFont::TXFont(Display* ADpy, int ScreenNumber, const TFont& F) : Dpy(ADpy) {
  double Size = std::abs(F.Height);
  Primary = Open(Dpy, ScreenNumber, F, Size);
  if (!Primary) throw Exception("no font matches \"" + F.Name + "\"");
  // A positive height is the cell height: shrink the font until its cell fits.
  if (F.Height > 0 && Primary->ascent + Primary->descent > F.Height) {
    Size = Size * F.Height / (Primary->ascent + Primary->descent);
    XftFontClose(Dpy, Primary);
    Primary = Open(Dpy, ScreenNumber, F, Size);
    if (!Primary) throw Exception("no font matches \"" + F.Name + "\"");
  }
}

TXFont::~TXFont() { XftFontClose(Dpy, Primary); }

int TXFont::Ascent() const { return Primary->ascent; }

int TXFont::Descent() const { return Primary->descent; }

int TXFont::TextWidth(std::string_view Utf8) const {
  XGlyphInfo Extents;
  XftTextExtentsUtf8(Dpy, Primary, reinterpret_cast<const FcChar8*>(Utf8.data()), static_cast<int>(Utf8.size()),
                     &Extents);
  return Extents.xOff;
}

void TXFont::Draw(XftDraw* Draw, const XftColor& Color, int X, int Y, std::string_view Utf8) const {
  XftDrawStringUtf8(Draw, &Color, Primary, X, Y, reinterpret_cast<const FcChar8*>(Utf8.data()),
                    static_cast<int>(Utf8.size()));
}
