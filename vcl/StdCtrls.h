#pragma once
// The push button: its click, and its press and focus as the form's input
// routing feeds them.

#include "Controls.h"

class TButton : public TControl {
public:
  explicit TButton(TComponent* AOwner);

  int TabOrder = -1;
  // Escape presses the form's cancel button.
  bool Cancel = false;
  TNotifyEvent OnClick;

  // What a press does: runs OnClick with the button as its sender.
  void Click();

  // A press by the pointer, in the button's own coordinates, is a primary
  // button down inside and up inside again; leaving raises the face, coming
  // back sinks it.
  void PointerDown(int X, int Y);
  void PointerMove(int X, int Y);
  // The pointer is over the button no more; the system says no more where.
  void PointerLeft();
  void PointerUp(int X, int Y);
  // The rest of the press will not come (another client took the pointer).
  void PointerLost();
  // Space presses once, at its release; its repeats only keep the face down.
  void SpaceDown();
  void SpaceUp();
  void KeyboardLost();
  void SetFocused(bool AFocused);

  // Sunken: the pointer holds it from inside, or Space holds it.
  bool Down() const { return FDown; }
  // Held by the pointer since a press on it, till the pointer comes up or is lost.
  bool Held() const { return FHeld; }
  bool Focused() const { return FFocused; }

protected:
  std::unique_ptr<TWindowDriver> CreateDriver() override;
  void WindowGone() override;

private:
  bool Contains(int X, int Y) const;
  // The face follows the state; the window is told to draw it again when its look changed.
  void Update();
  void Changed();
  bool FDown = false;
  bool FHeld = false;
  bool Inside = false;   // the held pointer is over the button
  bool KeyHeld = false;  // Space held
  bool FFocused = false;
};
