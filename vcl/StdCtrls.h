#pragma once
// The push button.

#include "Controls.h"

class TButton : public TControl {
public:
  explicit TButton(TComponent* AOwner);

  int TabOrder = -1;
  TNotifyEvent OnClick;

  // What a press does: runs OnClick with the button as its sender.
  void Click();

protected:
  unsigned long CreateWindow(unsigned long ParentWindow) override;
  void HandleEvent(const _XEvent& Event) override;

private:
  friend class TForm;
  void Paint();
  void SetDown(bool ADown);
  void SetFocused(bool AFocused);
  bool Down = false;     // drawn sunken
  bool Held = false;     // pointer button held since a press inside
  bool KeyHeld = false;  // Space held
  bool Inside = false;
  bool Focused = false;
};
