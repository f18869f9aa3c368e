#pragma once
// A form's top-level window: owned by the application's window, painted with
// the form's colour where the system asks, drawn on straight by the canvas,
// and the keyboard's way to its buttons.

#include "Win32.h"
#include "WindowSystem.h"

class TWinFonts;

class TWinFormWindow : public TFormDriver {
public:
  // Owner, where there is one, is the main form's window, which this one
  // stands over; without one this is the main form's, which ApplicationWindow
  // owns and whose task bar entry stands for it. The buttons' fonts are Fonts'.
  TWinFormWindow(HWND ApplicationWindow, TWinFonts& Fonts, TForm& Form, TWinFormWindow* Owner);
  ~TWinFormWindow() override;

  void WindowDestroyed() override { Handle = nullptr; }
  void Show(TShowCommand Command) override;
  void Hide() override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetPixel(int X, int Y, TColor Color) override;
  TColor GetPixel(int X, int Y) override;
  std::unique_ptr<TWindowDriver> CreateButton(TButton& Button) override;
  // The density of the monitor the window is on, where the system says per
  // window; else the system's one.
  int PixelsPerInch() const override;
  void Refitted() override;

  // The form of one of our windows, or null.
  static TWinFormWindow* Of(HWND Window);
  // Keys the form acts on itself (Enter, Escape); true when it did.
  bool Key(const MSG& Message);
  // The application was restored: the main form comes back if minimising hid it.
  void ApplicationRestored();

  TForm& Form;
  HWND Handle = nullptr;

private:
  static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM W, LPARAM L);
  LRESULT Dispatch(UINT Message, WPARAM W, LPARAM L);
  void FocusButton();
  void SystemColorsChanged();
  HWND AppWindow;
  TWinFonts& Fonts;
  const bool Main;
  bool HiddenByMinimize = false;
};
