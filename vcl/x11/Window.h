#pragma once
// One of our windows on the server: what the event loop needs of it, and the
// window's own life, which ends with this object's unless the server ended it first.

#include <X11/Xlib.h>

class TControl;
class TXConnection;

class TXWindow {
public:
  explicit TXWindow(TXConnection& AConnection) : C(AConnection) {}
  virtual ~TXWindow();
  TXWindow(const TXWindow&) = delete;
  TXWindow& operator=(const TXWindow&) = delete;

  virtual void HandleEvent(const XEvent& Event) = 0;
  // The control the window shows: the sender of what its events raise.
  virtual TControl& Control() const = 0;

  // 0 once the server has destroyed the window.
  Window Handle() const { return W; }
  // Another client destroyed the window: nothing is left to destroy.
  void WindowDestroyed();

protected:
  // The window just made: events for it come here from now on.
  void Adopt(Window Made);

  TXConnection& C;
  Window W = 0;
};
