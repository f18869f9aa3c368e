#pragma once
// What a window system does for the layer. One backend folder (x11/, win32/)
// implements all of it; the rest of the layer includes no window system's
// headers and knows none of its types.

#include <memory>
#include <string>

#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"

class TButton;

// A control's window. Destroying the driver destroys the window.
class TWindowDriver {
public:
  virtual ~TWindowDriver() = default;
  // The window system destroyed the window itself: it must not be destroyed again.
  virtual void WindowGone() = 0;
};

// A form's top-level window and the surface its canvas draws on.
class TFormDriver : public TWindowDriver {
public:
  virtual void Show(TShowCommand Command) = 0;
  virtual void Hide() = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // Straight onto the client area, at once; outside it nothing happens.
  virtual void SetPixel(int X, int Y, TColor Color) = 0;
  virtual TColor GetPixel(int X, int Y) = 0;
  // The client area's top-left corner on the screen, as far as the system tells.
  virtual void ClientOrigin(int& X, int& Y) { X = Y = 0; }
};

namespace WindowSystem {

// Connects to the window system; throws Exception with its reason. Title
// heads the one line printed should the connection be lost later.
void Open(const std::string& Title);
void Close();
bool IsOpen();

// The running executable's path, for the application's title.
std::string ExecutablePath();
// How the launcher asked the program to show itself.
TShowCommand LauncherShowCommand();
int ScreenPixelsPerInch();
// The height of a line of text in Font, as a form's TextHeight stores it.
int TextHeight(const TFont& Font);

std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form);
// Within the window of the button's parent form.
std::unique_ptr<TWindowDriver> CreateButtonWindow(TButton& Button);
// Throws Exception "What: <the system's reason>" if a request failed since the last check.
void Check(const std::string& What);

// Waits for one event and dispatches it; an exception from a handler goes to
// Application.HandleException.
void HandleMessage();

// Modal, over the main form when there is one; returns when it is closed.
void ShowErrorBox(const std::string& Title, const std::string& Message);

}  // namespace WindowSystem
