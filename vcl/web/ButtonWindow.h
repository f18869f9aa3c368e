#pragma once
// A button as a real <button> of the page: the browser gives it focus, Space
// and Enter, and its name for assistive technology.

#include "WindowSystem.h"

class TWebButtonWindow : public TWindowDriver {
public:
  TWebButtonWindow(TButton& AButton, std::intptr_t FormId);
  ~TWebButtonWindow() override;

  void WindowDestroyed() override { Destroyed = true; }
  void Focus();
  // To the button's place and size as they are now.
  void Place();
  void Fit() override { Place(); }

  TButton& Button;

private:
  bool Destroyed = false;
};
