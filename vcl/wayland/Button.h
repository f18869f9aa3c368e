#pragma once
// A button on Wayland: no surface of its own, only its place in the form's
// pixels, drawn by the layer from the button's state.

#include "DrawnButton.h"
#include "WindowSystem.h"

class TWlButton;

// The window whose pixels a button is drawn in (the form's, FormWindow.h):
// it keeps its buttons from Attach to Detach and paints one when asked.
class TWlButtonCanvas {
public:
  virtual void Attach(TWlButton* Button) = 0;
  virtual void Detach(TWlButton* Button) = 0;
  virtual void PaintButton(TWlButton& Button) = 0;

protected:
  ~TWlButtonCanvas() = default;
};

class TWlButton : public TWindowDriver {
public:
  // Canvas outlives the button.
  TWlButton(TButton& Button, TWlButtonCanvas& Canvas);
  ~TWlButton() override;

  void WindowDestroyed() override {}
  void Repaint() override;
  const TDrawnButton& Face() const { return FFace; }
  const TButton& Button() const { return FFace.Button(); }

private:
  TWlButtonCanvas& Canvas;
  TDrawnButton FFace;
};
