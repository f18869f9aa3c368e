#pragma once
// The face of a push button the layer draws itself, for window systems with
// no buttons of their own: it paints the button's state as the button holds
// it (TButton), in the button's own coordinates, and holds none of its own.

#include "Painter.h"

class TButton;

class TDrawnButton {
public:
  explicit TDrawnButton(const TButton& AButton) : FButton(AButton) {}

  const TButton& Button() const { return FButton; }
  void Paint(TPainter& Painter) const;

private:
  const TButton& FButton;
};
