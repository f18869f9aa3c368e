#include "ButtonWindow.h"

#include <algorithm>

#include "Connection.h"
#include "Font.h"
#include "StdCtrls.h"

namespace {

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

TXButtonWindow::TXButtonWindow(TButton& AButton, Window Parent) : Button(AButton) {
  TXConnection& S = Server();
  XSetWindowAttributes A{};
  A.background_pixel = S.Pixel(clBtnFace);
  A.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
  Adopt(XCreateWindow(S.Dpy, Parent, Button.Left, Button.Top, static_cast<unsigned>(std::max(Button.Width, 1)),
                      static_cast<unsigned>(std::max(Button.Height, 1)), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWEventMask, &A));
  XMapWindow(S.Dpy, W);
}

TControl& TXButtonWindow::Control() const { return Button; }

void TXButtonWindow::HandleEvent(const XEvent& E) {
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
      if (E.xbutton.x >= 0 && E.xbutton.y >= 0 && E.xbutton.x < Button.Width && E.xbutton.y < Button.Height)
        Button.Click();
      break;
    case EnterNotify:
    case LeaveNotify:
      // Another client took the pointer: the release will go there.
      if (E.type == LeaveNotify && E.xcrossing.mode == NotifyGrab) LosePointer();
      Inside = E.type == EnterNotify;
      if (Held) SetDown(Inside);
      break;
    default:
      break;
  }
}

void TXButtonWindow::SpaceDown() {
  KeyHeld = true;
  SetDown(true);
}

void TXButtonWindow::SpaceUp() {
  if (!KeyHeld) return;
  KeyHeld = false;
  SetDown(false);
  Button.Click();
}

void TXButtonWindow::LosePointer() {
  if (!Held) return;
  Held = false;
  SetDown(KeyHeld);
}

void TXButtonWindow::LoseKeyboard() {
  if (!KeyHeld) return;
  KeyHeld = false;
  SetDown(Held && Inside);
}

void TXButtonWindow::SetDown(bool ADown) {
  if (Down == ADown) return;
  Down = ADown;
  Paint();
}

void TXButtonWindow::SetFocused(bool AFocused) {
  if (Focused == AFocused) return;
  Focused = AFocused;
  Paint();
}

void TXButtonWindow::Paint() {
  if (!W) return;
  TXConnection& S = Server();
  const int Width = Button.Width, Height = Button.Height;
  XSetForeground(S.Dpy, S.Gc, S.Pixel(clBtnFace));
  XFillRectangle(S.Dpy, W, S.Gc, 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
  Bevel(W, Width, Height, Down);

  const TFont& F = Button.Font();
  TXFont& Text = S.Font(F);
  int Shift = Down ? 1 : 0;
  int X = (Width - Text.TextWidth(Button.Caption)) / 2 + Shift;
  int Y = (Height - (Text.Ascent() + Text.Descent())) / 2 + Text.Ascent() + Shift;
  XftDraw* Draw = XftDrawCreate(S.Dpy, W, S.Vis, S.Cmap);
  Text.Draw(Draw, S.TextColor(F.Color), X, Y, Button.Caption);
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
