#include "Window.h"

#include "Connection.h"

TXWindow::~TXWindow() {
  if (!W || !ConnectionIsOpen()) return;
  Connection().Unregister(W);
  XDestroyWindow(Connection().Dpy, W);
}

void TXWindow::Adopt(Window Made) {
  W = Made;
  Connection().Register(W, this);
}

void TXWindow::WindowDestroyed() {
  if (ConnectionIsOpen()) Connection().Unregister(W);
  W = 0;
}
