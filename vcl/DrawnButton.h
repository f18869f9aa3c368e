#pragma once
// A push button the layer draws and presses itself, for window systems with
// no buttons of their own: its look and its whole press logic, in the
// button's own coordinates.

#include <functional>

#include "Input.h"
#include "Painter.h"

class TButton;

class TDrawnButton {
public:
  // Changed is called whenever the look changes, for the backend to repaint.
  TDrawnButton(TButton& Button, std::function<void()> Changed);

  // A press is a primary button down inside and up inside again; leaving
  // raises the face, coming back sinks it.
  void PointerDown(int X, int Y);
  void PointerMove(int X, int Y);
  void PointerUp(int X, int Y);
  void PointerLost();
  // Space presses once, at its release; its repeats only keep the face down.
  void SpaceDown();
  void SpaceUp();
  void KeyboardLost();
  void SetFocused(bool Focused);

  bool Down() const { return FDown; }
  bool Focused() const { return FFocused; }
  TButton& Button() const { return FButton; }

  void Paint(TPainter& Painter) const;

private:
  bool Contains(int X, int Y) const;
  void Update();

  TButton& FButton;
  std::function<void()> Changed;
  bool FDown = false;     // drawn sunken
  bool Held = false;      // pointer held since a press inside
  bool Inside = false;    // the held pointer is over the button
  bool KeyHeld = false;   // Space held
  bool FFocused = false;
};
