#include "Window.h"

#include "Connection.h"

TXWindow::~TXWindow() {
  if (!W || !ServerIsOpen()) return;
  Server().Unregister(W);
  XDestroyWindow(Server().Dpy, W);
}

void TXWindow::Adopt(Window Made) {
  W = Made;
  Server().Register(W, this);
}

void TXWindow::Forget() {
  if (ServerIsOpen()) Server().Unregister(W);
  W = 0;
}
