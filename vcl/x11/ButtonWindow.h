#pragma once
// A push button drawn by us: a bevel, its caption, and a dotted focus frame.

#include "Window.h"
#include "WindowSystem.h"

class TButton;

class TXButtonWindow : public TWindowDriver, public TXWindow {
public:
  TXButtonWindow(TButton& Button, Window Parent);

  void WindowGone() override { Forget(); }
  void HandleEvent(const XEvent& Event) override;
  TControl& Control() const override;

  // The form passes on what the keyboard does to the button it focuses.
  void SetFocused(bool AFocused);
  void SpaceDown();
  void SpaceUp();
  // The rest of a press will not come here: the window went away under the
  // pointer, or the keyboard went to another window. Pops up without a click.
  void LosePointer();
  void LoseKeyboard();

private:
  void Paint();
  void SetDown(bool ADown);
  TButton& Button;
  bool Down = false;     // drawn sunken
  bool Held = false;     // pointer button held since a press inside
  bool KeyHeld = false;  // Space held
  bool Inside = false;
  bool Focused = false;
};
