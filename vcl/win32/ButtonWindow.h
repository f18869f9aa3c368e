#pragma once
// The system's own push button, inside its form's window.

#include "Win32.h"
#include "WindowSystem.h"

class TButton;
class TWinFonts;

class TWinButtonWindow : public TWindowDriver {
public:
  // Its font is one of Fonts'.
  TWinButtonWindow(TWinFonts& Fonts, TButton& Button, HWND Parent);
  ~TWinButtonWindow() override;

  void WindowDestroyed() override { Handle = nullptr; }
  // Takes the button's place, size and font as they are now.
  void Fit() override;

  // The button of one of our windows, or null.
  static TWinButtonWindow* Of(HWND Window);

  TButton& Button;
  HWND Handle = nullptr;

private:
  TWinFonts& Fonts;
};
