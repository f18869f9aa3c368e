#include "ButtonWindow.h"

#include "StdCtrls.h"
#include "Fonts.h"

TWinButtonWindow::TWinButtonWindow(TWinFonts& AFonts, TButton& AButton, HWND Parent)
    : Button(AButton), Fonts(AFonts) {
  // The system's button presses itself on Space and tells its form by WM_COMMAND.
  Handle = CreateWindowExW(0, L"BUTTON", ToUtf16(Button.Caption).c_str(),
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, Button.Left, Button.Top, Button.Width,
                           Button.Height, Parent, nullptr, Instance(), nullptr);
  if (!Handle) RaiseLastError("creating the window of " + Button.Name);
  SetWindowLongPtrW(Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts.Handle(Button.Font())), FALSE);
}

TWinButtonWindow::~TWinButtonWindow() {
  if (!Handle) return;
  SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
  DestroyWindow(Handle);
}

void TWinButtonWindow::Fit() {
  if (!Handle) return;
  SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Fonts.Handle(Button.Font())), FALSE);
  MoveWindow(Handle, Button.Left, Button.Top, Button.Width, Button.Height, TRUE);
}

TWinButtonWindow* TWinButtonWindow::Of(HWND Window) {
  // Only our forms ask, and only about their own children, all of them ours.
  return Window ? reinterpret_cast<TWinButtonWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA)) : nullptr;
}
