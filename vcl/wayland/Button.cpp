/*
 * Enters a button in its canvas's list for its lifetime and forwards repaints.
 */
#include "Button.h"

TWlButton::TWlButton(TButton& AButton, TWlButtonCanvas& ACanvas) : Canvas(ACanvas), FFace(AButton) {
  Canvas.Attach(this);
}

void TWlButton::Repaint() { Canvas.PaintButton(*this); }

TWlButton::~TWlButton() { Canvas.Detach(this); }
