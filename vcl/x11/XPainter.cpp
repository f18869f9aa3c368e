#include "XPainter.h"

#include "Connection.h"
#include "Font.h"

TXPainter::TXPainter(TXConnection& Connection, Window Target) : C(Connection), W(Target) {}

TXPainter::~TXPainter() {
  if (Draw) XftDrawDestroy(Draw);
}

void TXPainter::FillRect(int X, int Y, int Width, int Height, TColor Color) {
  if (Width <= 0 || Height <= 0) return;
  XSetForeground(C.Dpy, C.Gc, C.Pixel(Color));
  XFillRectangle(C.Dpy, W, C.Gc, X, Y, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
}

// The server dashes a rectangle in one request, one pixel on and one off.
void TXPainter::FocusRect(int X, int Y, int Width, int Height, TColor Color) {
  if (Width <= 0 || Height <= 0) return;
  XGCValues Dotted{};
  Dotted.line_style = LineOnOffDash;
  Dotted.dashes = 1;
  XChangeGC(C.Dpy, C.Gc, GCLineStyle | GCDashList, &Dotted);
  XSetForeground(C.Dpy, C.Gc, C.Pixel(Color));
  XDrawRectangle(C.Dpy, W, C.Gc, X, Y, static_cast<unsigned>(Width - 1), static_cast<unsigned>(Height - 1));
  Dotted.line_style = LineSolid;
  XChangeGC(C.Dpy, C.Gc, GCLineStyle, &Dotted);
}

void TXPainter::Text(const TFont& AFont, int X, int Y, std::string_view Utf8) {
  if (!Draw) Draw = XftDrawCreate(C.Dpy, W, C.Vis, C.Cmap);
  C.Font(AFont).Draw(Draw, C.TextColor(AFont.Color), X, Y, Utf8);
}

TTextExtent TXPainter::MeasureText(const TFont& AFont, std::string_view Utf8) { return MeasureXText(C, AFont, Utf8); }

TTextExtent MeasureXText(TXConnection& Connection, const TFont& AFont, std::string_view Utf8) {
  TXFont& F = Connection.Font(AFont);
  return {Utf8.empty() ? 0 : F.TextWidth(Utf8), F.Ascent(), F.Descent()};
}
