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
int Scr;
GC Gc;
Window Form, Button;
XRectangle Place{8, 8, 75, 25};  // the button's, in the form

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

// Font.Height -11 at 96 dpi, scaled to the screen as the program does.
XftFont* OpenFont(int Dpi) {
  return XftFontOpen(Dpy, Scr, XFT_FAMILY, XftTypeString, "MS Sans Serif", XFT_FAMILY, XftTypeString, "sans-serif",
                     XFT_PIXEL_SIZE, XftTypeDouble, std::round(11.0 * Dpi / 96), XFT_WEIGHT, XftTypeInteger,
                     XFT_WEIGHT_MEDIUM, XFT_SLANT, XftTypeInteger, XFT_SLANT_ROMAN, nullptr);
}

void Lines(TColor Color, XPoint A, XPoint B, XPoint C) {
  XPoint Points[] = {A, B, C};
  XSetForeground(Dpy, Gc, Pixel(Color));
  XDrawLines(Dpy, Button, Gc, Points, 3, CoordModeOrigin);
}

void PaintButton(XftFont* Face, XftDraw* Draw, const XftColor& Black) {
  const char* Caption = "рисовать";
  const auto* Text = reinterpret_cast<const FcChar8*>(Caption);
  const int Length = static_cast<int>(std::strlen(Caption));
  const auto R = static_cast<short>(Place.width - 1), B = static_cast<short>(Place.height - 1);
  XSetForeground(Dpy, Gc, Pixel(clBtnFace));
  XFillRectangle(Dpy, Button, Gc, 0, 0, Place.width, Place.height);
  Lines(clBtnHighlight, {0, B}, {0, 0}, {R, 0});
  Lines(cl3DDkShadow, {0, B}, {R, B}, {R, 0});
  Lines(clBtnShadow, {1, static_cast<short>(B - 1)}, {static_cast<short>(R - 1), static_cast<short>(B - 1)},
        {static_cast<short>(R - 1), 1});
  XGlyphInfo Extents;
  XftTextExtentsUtf8(Dpy, Face, Text, Length, &Extents);
  XftDrawStringUtf8(Draw, &Black, Face, (Place.width - Extents.xOff) / 2,
                    (Place.height - Face->ascent - Face->descent) / 2 + Face->ascent, Text, Length);
}

}  // namespace

int main() {
  Dpy = XOpenDisplay(nullptr);
  if (!Dpy) return 1;
  Scr = DefaultScreen(Dpy);
  Gc = XCreateGC(Dpy, RootWindow(Dpy, Scr), 0, nullptr);
  const int Dpi = static_cast<int>(std::lround(DisplayWidth(Dpy, Scr) * 25.4 / DisplayWidthMM(Dpy, Scr)));

  // Off 96 dpi the program fits the button to the font's height (13 stored),
  // so the font must come first; at 96 it opens while the server maps.
  XftFont* Face = nullptr;
  if (Dpi != 96) {
    if (!(Face = OpenFont(Dpi))) return 1;
    const int TextHeight = Face->ascent + Face->descent;
    auto Scale = [&](auto V) { return static_cast<decltype(V)>(std::lround(V * TextHeight / 13.0)); };
    if (TextHeight != 13) Place = {Scale(Place.x), Scale(Place.y), Scale(Place.width), Scale(Place.height)};
  }

  XSetWindowAttributes A{};
  A.background_pixel = Pixel(clBtnFace);
  A.event_mask = NoEventMask;
  Form = XCreateWindow(Dpy, RootWindow(Dpy, Scr), 219, 130, 456, 426, 0, CopyFromParent, InputOutput, CopyFromParent,
                       CWBackPixel | CWEventMask, &A);
  XStoreName(Dpy, Form, "Form1");
  Atom Delete = XInternAtom(Dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(Dpy, Form, &Delete, 1);
  A.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
  Button = XCreateWindow(Dpy, Form, Place.x, Place.y, Place.width, Place.height, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWBackPixel | CWEventMask, &A);
  XMapWindow(Dpy, Button);
  XMapWindow(Dpy, Form);
  XFlush(Dpy);

  if (!Face && !(Face = OpenFont(Dpi))) return 1;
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
               E.xbutton.x < Place.width && E.xbutton.y < Place.height) {
      PlotFigure(Canvas);
    } else if (E.type == ClientMessage && static_cast<Atom>(E.xclient.data.l[0]) == Delete) {
      break;
    }
  }
  XCloseDisplay(Dpy);
  return 0;
}
