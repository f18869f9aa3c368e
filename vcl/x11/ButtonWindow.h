#pragma once
// A drawn push button in its own child window of the form: the server tells
// it where the pointer goes and when to repaint; the layer does the rest.

#include "DrawnButton.h"
#include "Window.h"
#include "WindowSystem.h"

class TForm;

class TXButtonWindow : public TWindowDriver, public TXWindow {
public:
  TXButtonWindow(TButton& Button, TForm& Form, Window Parent);

  void WindowDestroyed() override { TXWindow::WindowDestroyed(); }
  TDrawnButton* DrawnButton() override { return &Face; }
  void Fit() override;
  void PaletteChanged() override;
  void HandleEvent(const XEvent& Event) override;
  TControl& Control() const override;

private:
  void Paint();
  TForm& Form;
  TDrawnButton Face;
};
