#pragma once
// The push button.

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

protected:
  std::unique_ptr<TWindowDriver> CreateDriver() override;
};
