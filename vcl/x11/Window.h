#pragma once
// What the event loop needs of each of our windows.

#include <X11/Xlib.h>

class TControl;

class TXWindow {
public:
  virtual ~TXWindow() = default;
  virtual void HandleEvent(const XEvent& Event) = 0;
  // The control the window shows: the sender of what its events raise.
  virtual TControl& Control() const = 0;
};
