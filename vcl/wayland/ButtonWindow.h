#pragma once
// A button on Wayland: no surface of its own, only its place in the form's
// pixels, drawn by the layer from the button's state.

#include "DrawnButton.h"
#include "WindowSystem.h"

class TWlFormWindow;

class TWlButtonWindow : public TWindowDriver {
public:
  TWlButtonWindow(TButton& Button, TWlFormWindow& Form);
  ~TWlButtonWindow() override;

  void WindowDestroyed() override {}
  void Repaint() override;
  const TDrawnButton& Drawn() const { return FDrawn; }
  const TButton& Button() const { return FDrawn.Button(); }

private:
  TWlFormWindow& Form;
  TDrawnButton FDrawn;
};
