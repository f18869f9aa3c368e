#include "Window.h"

#include "Connection.h"

TXWindow::~TXWindow() {
  if (!W) return;
  C.Unregister(W);
  XDestroyWindow(C.Dpy, W);
}

void TXWindow::Adopt(Window Made) {
  W = Made;
  C.Register(W, this);
}

void TXWindow::WindowDestroyed() {
  C.Unregister(W);
  W = 0;
}
