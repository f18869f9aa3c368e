#pragma once
// A drawn push button in its own child window of the form: the server tells
// it where the pointer goes and when to repaint; the button does the rest.

#include "DrawnButton.h"
#include "Window.h"
#include "WindowSystem.h"

class TForm;

class TXButtonWindow : public TWindowDriver, public TXWindow {
public:
  TXButtonWindow(TXConnection& Connection, TButton& Button, TForm& Form, Window Parent);

  void WindowDestroyed() override { TXWindow::WindowDestroyed(); }
  void Fit() override;
  void Repaint() override;
  void PaletteChanged() override;
  void HandleEvent(const XEvent& Event) override;
  TControl& Control() const override;

private:
  TButton& Button;
  TForm& Form;
  TDrawnButton Face;
};
