// The yardstick for parabola: the same window, button, caption and font, and
// the same 402 pixel writes on a click, with bare Xlib and Xft. Like the
// program it computes the figure on each click. It assumes the bench's
// 24-bit TrueColor screen and no window manager.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstring>

#include "PlotFigure.h"

namespace {

Display* Dpy;
GC Gc;
Window Form, Button;
constexpr int ButtonWidth = 75, ButtonHeight = 25;

unsigned long Pixel(TColor Color) {
  std::uint32_t Bgr = ColorToRGB(Color);
  return (Bgr & 0xFF) << 16 | (Bgr & 0xFF00) | (Bgr >> 16 & 0xFF);
}

class TWindowCanvas : public TCanvas {
protected:
  void SetPixel(int X, int Y, TColor Color) override {
    XSetForeground(Dpy, Gc, Pixel(Color));
    XDrawPoint(Dpy, Form, Gc, X, Y);
  }
  TColor GetPixel(int, int) override { return clBlack; }
};

void Lines(TColor Color, XPoint A, XPoint B, XPoint C) {
  XPoint Points[] = {A, B, C};
  XSetForeground(Dpy, Gc, Pixel(Color));
  XDrawLines(Dpy, Button, Gc, Points, 3, CoordModeOrigin);
}

void PaintButton(XftFont* Face, XftDraw* Draw, const XftColor& Black) {
  const char* Caption = "рисовать";
  const auto* Text = reinterpret_cast<const FcChar8*>(Caption);
  const int Length = static_cast<int>(std::strlen(Caption));
  constexpr short R = ButtonWidth - 1, B = ButtonHeight - 1;
  XSetForeground(Dpy, Gc, Pixel(clBtnFace));
  XFillRectangle(Dpy, Button, Gc, 0, 0, ButtonWidth, ButtonHeight);
  Lines(clBtnHighlight, {0, B}, {0, 0}, {R, 0});
  Lines(cl3DDkShadow, {0, B}, {R, B}, {R, 0});
  Lines(clBtnShadow, {1, B - 1}, {R - 1, B - 1}, {R - 1, 1});
  XGlyphInfo Extents;
  XftTextExtentsUtf8(Dpy, Face, Text, Length, &Extents);
  XftDrawStringUtf8(Draw, &Black, Face, (ButtonWidth - Extents.xOff) / 2,
                    (ButtonHeight - Face->ascent - Face->descent) / 2 + Face->ascent, Text, Length);
}

}  // namespace

int main() {
  Dpy = XOpenDisplay(nullptr);
  if (!Dpy) return 1;
  const int Scr = DefaultScreen(Dpy);
  Gc = XCreateGC(Dpy, RootWindow(Dpy, Scr), 0, nullptr);

  XSetWindowAttributes A{};
  A.background_pixel = Pixel(clBtnFace);
  A.event_mask = NoEventMask;
  Form = XCreateWindow(Dpy, RootWindow(Dpy, Scr), 219, 130, 456, 426, 0, CopyFromParent, InputOutput,
                       CopyFromParent, CWBackPixel | CWEventMask, &A);
  XStoreName(Dpy, Form, "Form1");
  Atom Delete = XInternAtom(Dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(Dpy, Form, &Delete, 1);
  A.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
  Button = XCreateWindow(Dpy, Form, 8, 8, ButtonWidth, ButtonHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWBackPixel | CWEventMask, &A);
  XMapWindow(Dpy, Button);
  XMapWindow(Dpy, Form);

  // Font.Height -11 at 96 dpi, scaled to the screen as the program does.
  const double Dpi = DisplayWidth(Dpy, Scr) * 25.4 / DisplayWidthMM(Dpy, Scr);
  XftFont* Face = XftFontOpen(Dpy, Scr, XFT_FAMILY, XftTypeString, "MS Sans Serif", XFT_FAMILY, XftTypeString,
                              "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble, std::round(11 * Dpi / 96), XFT_WEIGHT,
                              XftTypeInteger, XFT_WEIGHT_MEDIUM, XFT_SLANT, XftTypeInteger, XFT_SLANT_ROMAN, nullptr);
  if (!Face) return 1;
  Visual* Vis = DefaultVisual(Dpy, Scr);
  Colormap Cmap = DefaultColormap(Dpy, Scr);
  XftDraw* Draw = XftDrawCreate(Dpy, Button, Vis, Cmap);
  XRenderColor BlackValue{0, 0, 0, 0xFFFF};
  XftColor Black;
  XftColorAllocValue(Dpy, Vis, Cmap, &BlackValue, &Black);

  TWindowCanvas Canvas;
  for (;;) {
    XEvent E;
    XNextEvent(Dpy, &E);
    if (E.type == Expose && E.xexpose.count == 0) {
      PaintButton(Face, Draw, Black);
    } else if (E.type == ButtonRelease && E.xbutton.button == Button1 && E.xbutton.x >= 0 && E.xbutton.y >= 0 &&
               E.xbutton.x < ButtonWidth && E.xbutton.y < ButtonHeight) {
      PlotFigure(Canvas);
    } else if (E.type == ClientMessage && static_cast<Atom>(E.xclient.data.l[0]) == Delete) {
      break;
    }
  }
  XCloseDisplay(Dpy);
  return 0;
}
