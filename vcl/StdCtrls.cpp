#include "StdCtrls.h"

#include <X11/Xft/Xft.h>

#include "XConnection.h"

namespace {
const TRegisteredClass<TButton> Registered("TButton");

void Line(Window W, TColor Color, int X1, int Y1, int X2, int Y2) {
  TXConnection& S = Server();
  XSetForeground(S.Dpy, S.Gc, S.Pixel(Color));
  XDrawLine(S.Dpy, W, S.Gc, X1, Y1, X2, Y2);
}

// A two-pixel bevel: raised lights the top-left edges, sunken the bottom-right.
void Bevel(Window W, int Width, int Height, bool Sunken) {
  int R = Width - 1, B = Height - 1;
  TColor OuterLight = Sunken ? cl3DDkShadow : clBtnHighlight, OuterDark = Sunken ? clBtnHighlight : cl3DDkShadow;
  Line(W, OuterLight, 0, 0, R, 0);
  Line(W, OuterLight, 0, 0, 0, B);
  Line(W, OuterDark, 0, B, R, B);
  Line(W, OuterDark, R, 0, R, B);
  if (Sunken) {
    Line(W, clBtnShadow, 1, 1, R - 1, 1);
    Line(W, clBtnShadow, 1, 1, 1, B - 1);
  } else {
    Line(W, clBtnShadow, 1, B - 1, R - 1, B - 1);
    Line(W, clBtnShadow, R - 1, 1, R - 1, B - 1);
  }
}
}  // namespace

TButton::TButton(TComponent* AOwner) : TControl(AOwner, "TButton") {
  Width = 75;
  Height = 25;
  DefineProperty("TabOrder", [this](const TValue& V) { TabOrder = V.AsInteger(); });
  DefineEvent("OnClick", OnClick);
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

unsigned long TButton::CreateWindow(unsigned long ParentWindow) {
  TXConnection& S = Server();
  XSetWindowAttributes A{};
  A.background_pixel = S.Pixel(clBtnFace);
  A.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
  Window W = XCreateWindow(S.Dpy, ParentWindow, Left, Top, static_cast<unsigned>(std::max(Width, 1)),
                           static_cast<unsigned>(std::max(Height, 1)), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWEventMask, &A);
  XMapWindow(S.Dpy, W);
  return W;
}

void TButton::HandleEvent(const XEvent& E) {
  switch (E.type) {
    case Expose:
      if (E.xexpose.count == 0) Paint();
      break;
    case ButtonPress:
      if (E.xbutton.button != Button1) break;
      Held = Inside = true;
      SetDown(true);
      break;
    case ButtonRelease:
      if (E.xbutton.button != Button1 || !Held) break;
      Held = false;
      SetDown(false);
      // A click is a release inside the button that was pressed.
      if (E.xbutton.x >= 0 && E.xbutton.y >= 0 && E.xbutton.x < Width && E.xbutton.y < Height) Click();
      break;
    case EnterNotify:
    case LeaveNotify:
      Inside = E.type == EnterNotify;
      if (Held) SetDown(Inside);
      break;
    default:
      break;
  }
}

void TButton::SetDown(bool ADown) {
  if (Down == ADown) return;
  Down = ADown;
  Paint();
}

void TButton::SetFocused(bool AFocused) {
  if (Focused == AFocused) return;
  Focused = AFocused;
  Paint();
}

void TButton::Paint() {
  if (!Handle()) return;
  TXConnection& S = Server();
  Window W = Handle();
  XSetForeground(S.Dpy, S.Gc, S.Pixel(clBtnFace));
  XFillRectangle(S.Dpy, W, S.Gc, 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
  Bevel(W, Width, Height, Down);

  const TFont& F = Font();
  XftFont* Xf = S.Font(F);
  const auto* Text = reinterpret_cast<const FcChar8*>(Caption.data());
  int Length = static_cast<int>(Caption.size());
  XGlyphInfo Extents;
  XftTextExtentsUtf8(S.Dpy, Xf, Text, Length, &Extents);
  int Shift = Down ? 1 : 0;
  int X = (Width - Extents.xOff) / 2 + Shift;
  int Y = (Height - (Xf->ascent + Xf->descent)) / 2 + Xf->ascent + Shift;
  XftDraw* Draw = XftDrawCreate(S.Dpy, W, S.Vis, S.Cmap);
  XftDrawStringUtf8(Draw, &S.TextColor(F.Color), Xf, X, Y, Text, Length);
  XftDrawDestroy(Draw);

  if (Focused) {
    XGCValues Dotted{};
    Dotted.line_style = LineOnOffDash;
    Dotted.dashes = 1;
    XChangeGC(S.Dpy, S.Gc, GCLineStyle | GCDashList, &Dotted);
    XSetForeground(S.Dpy, S.Gc, S.Pixel(clWindowText));
    XDrawRectangle(S.Dpy, W, S.Gc, 4, 4, static_cast<unsigned>(Width - 9), static_cast<unsigned>(Height - 9));
    Dotted.line_style = LineSolid;
    XChangeGC(S.Dpy, S.Gc, GCLineStyle, &Dotted);
  }
}
