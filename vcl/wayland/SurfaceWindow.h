#pragma once
// A window as the connection knows it: a surface that the seat's pointer and
// keyboard and the outputs speak of, and that work is posted for. The form's
// window is one (FormWindow.h); the connection needs no more of it than this.

#include <cstdint>

struct wl_output;
struct TInputEvent;
class TObject;

class TWlSurfaceWindow {
public:
  // What an exception escaping the window's posted work is said to come from.
  virtual TObject& Sender() = 0;

  // An output's scale changed, or the output is gone (Removed).
  virtual void OutputChanged(wl_output* Output, bool Removed) = 0;
  // What changed since the last present reaches the compositor.
  virtual void Present() = 0;

  // The seat's events, in surface units; Time is the compositor's, in milliseconds.
  virtual void PointerMotion(double X, double Y) = 0;
  virtual void PointerButton(std::uint32_t Serial, std::uint32_t Time, std::uint32_t Button, bool Pressed) = 0;
  virtual void PointerLeave() = 0;
  // The first finger down acts as the pointer's primary button.
  virtual void TouchDown(std::uint32_t Serial, std::uint32_t Time, double X, double Y) = 0;
  virtual void TouchMotion(double X, double Y) = 0;
  virtual void TouchUp() = 0;
  virtual void TouchCancel() = 0;
  virtual void Input(const TInputEvent& Event) = 0;

protected:
  ~TWlSurfaceWindow() = default;
};
