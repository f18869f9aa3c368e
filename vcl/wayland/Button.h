#pragma once
// A button on Wayland: no surface of its own, only its place in the form's
// pixels, drawn by the layer from the button's state.

#include "DrawnButton.h"
#include "WindowSystem.h"

class TWlFormWindow;

class TWlButton : public TWindowDriver {
public:
  TWlButton(TButton& Button, TWlFormWindow& Form);
  ~TWlButton() override;

  void WindowDestroyed() override {}
  void Repaint() override;
  const TDrawnButton& Face() const { return FFace; }
  const TButton& Button() const { return FFace.Button(); }

private:
  TWlFormWindow& Form;
  TDrawnButton FFace;
};
