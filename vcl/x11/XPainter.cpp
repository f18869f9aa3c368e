#include "XPainter.h"

#include "Connection.h"
#include "Font.h"

TXPainter::TXPainter(Window Target) : W(Target) {}

TXPainter::~TXPainter() {
  if (Draw) XftDrawDestroy(Draw);
}

void TXPainter::FillRect(int X, int Y, int Width, int Height, TColor Color) {
  if (Width <= 0 || Height <= 0) return;
  TXConnection& S = Connection();
  XSetForeground(S.Dpy, S.Gc, S.Pixel(Color));
  XFillRectangle(S.Dpy, W, S.Gc, X, Y, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
}

// The server dashes a rectangle in one request, one pixel on and one off.
void TXPainter::FocusRect(int X, int Y, int Width, int Height, TColor Color) {
  if (Width <= 0 || Height <= 0) return;
  TXConnection& S = Connection();
  XGCValues Dotted{};
  Dotted.line_style = LineOnOffDash;
  Dotted.dashes = 1;
  XChangeGC(S.Dpy, S.Gc, GCLineStyle | GCDashList, &Dotted);
  XSetForeground(S.Dpy, S.Gc, S.Pixel(Color));
  XDrawRectangle(S.Dpy, W, S.Gc, X, Y, static_cast<unsigned>(Width - 1), static_cast<unsigned>(Height - 1));
  Dotted.line_style = LineSolid;
  XChangeGC(S.Dpy, S.Gc, GCLineStyle, &Dotted);
}

void TXPainter::Text(const TFont& AFont, int X, int Y, std::string_view Utf8) {
  TXConnection& S = Connection();
  if (!Draw) Draw = XftDrawCreate(S.Dpy, W, S.Vis, S.Cmap);
  S.Font(AFont).Draw(Draw, S.TextColor(AFont.Color), X, Y, Utf8);
}

TTextExtent TXPainter::MeasureText(const TFont& AFont, std::string_view Utf8) { return MeasureXText(AFont, Utf8); }

TTextExtent MeasureXText(const TFont& AFont, std::string_view Utf8) {
  TXFont& F = Connection().Font(AFont);
  return {Utf8.empty() ? 0 : F.TextWidth(Utf8), F.Ascent(), F.Descent()};
}
