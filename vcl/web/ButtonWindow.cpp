#include "ButtonWindow.h"

#include "Page.h"
#include "StdCtrls.h"

namespace {
std::intptr_t IdOf(const TWebButtonWindow* Window) { return reinterpret_cast<std::intptr_t>(Window); }
}  // namespace

TWebButtonWindow::TWebButtonWindow(TButton& AButton, std::intptr_t FormId) : Button(AButton) {
  web_create_button(FormId, IdOf(this), Button.Caption.c_str(), Button.Left, Button.Top, Button.Width, Button.Height,
                    Button.TabOrder);
}

TWebButtonWindow::~TWebButtonWindow() {
  if (!Destroyed) web_destroy_button(IdOf(this));
}

void TWebButtonWindow::Place() {
  web_place_button(IdOf(this), Button.Left, Button.Top, Button.Width, Button.Height);
}

void TWebButtonWindow::Focus() { web_focus_button(IdOf(this)); }
