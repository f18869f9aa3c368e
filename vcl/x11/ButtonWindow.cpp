#include "ButtonWindow.h"

#include <algorithm>

#include "Application.h"
#include "Connection.h"
#include "XPainter.h"
#include "StdCtrls.h"

TXButtonWindow::TXButtonWindow(TXConnection& Connection, TButton& AButton, TForm& AForm, Window Parent)
    : TXWindow(Connection), Button(AButton), Form(AForm), Face(AButton) {
  XSetWindowAttributes A{};
  A.background_pixel = C.Pixel(clBtnFace);
  A.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
  Adopt(XCreateWindow(C.Dpy, Parent, Button.Left, Button.Top, static_cast<unsigned>(std::max(Button.Width, 1)),
                      static_cast<unsigned>(std::max(Button.Height, 1)), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWEventMask, &A));
  XMapWindow(C.Dpy, W);
}

TControl& TXButtonWindow::Control() const { return Button; }

// The face is painted again when the server exposes it.
void TXButtonWindow::Fit() {
  if (!W) return;
  const TButton& B = Button;
  Display* Dpy = C.Dpy;
  XMoveResizeWindow(Dpy, W, B.Left, B.Top, static_cast<unsigned>(std::max(B.Width, 1)),
                    static_cast<unsigned>(std::max(B.Height, 1)));
  XClearArea(Dpy, W, 0, 0, 0, 0, True);
}

void TXButtonWindow::PaletteChanged() {
  if (!W) return;
  XSetWindowBackground(C.Dpy, W, C.Pixel(clBtnFace));
  XClearArea(C.Dpy, W, 0, 0, 0, 0, True);
}

// The pointer's events reach the form in its own coordinates; the crossings
// say only inside or outside.
void TXButtonWindow::HandleEvent(const XEvent& E) {
  const TButton& B = Button;
  switch (E.type) {
    case Expose:
      if (E.xexpose.count == 0) Repaint();
      break;
    case ButtonPress:
    case ButtonRelease:
      if (E.xbutton.button != Button1) break;
      Application.DispatchInput(Form, {E.type == ButtonPress ? TInputKind::PointerDown : TInputKind::PointerUp,
                                       B.Left + E.xbutton.x, B.Top + E.xbutton.y});
      break;
    case EnterNotify:
      Application.DispatchInput(Form, {TInputKind::PointerMove, B.Left + std::clamp(E.xcrossing.x, 0, B.Width - 1),
                                       B.Top + std::clamp(E.xcrossing.y, 0, B.Height - 1)});
      break;
    case LeaveNotify:
      // Another client took the pointer: the release will go there.
      if (E.xcrossing.mode == NotifyGrab)
        Application.DispatchInput(Form, {TInputKind::PointerLost});
      else
        Application.DispatchInput(Form, {TInputKind::PointerLeave});
      break;
    default:
      break;
  }
}

void TXButtonWindow::Repaint() {
  if (!W) return;
  TXPainter Painter(C, W);
  Face.Paint(Painter);
}
