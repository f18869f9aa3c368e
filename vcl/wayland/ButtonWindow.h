#pragma once
// A button on Wayland: no surface of its own, only its place in the form's
// pixels, drawn and pressed by the layer.

#include "DrawnButton.h"
#include "WindowSystem.h"

class TWlFormWindow;

class TWlButtonWindow : public TWindowDriver {
public:
  TWlButtonWindow(TButton& Button, TWlFormWindow& Form);
  ~TWlButtonWindow() override;

  void WindowDestroyed() override {}
  TDrawnButton* DrawnButton() override { return &FDrawn; }
  TDrawnButton& Drawn() { return FDrawn; }
  TButton& Button() const { return FDrawn.Button(); }

private:
  TWlFormWindow& Form;
  TDrawnButton FDrawn;
};
