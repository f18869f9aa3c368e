// The application's error box on Windows: the system's own message box, over
// the main form.

#include "FormWindow.h"

void WindowSystem::ShowErrorBox(const std::string& Title, const std::string& Message) {
  HWND Owner = ApplicationWindow();
  if (TForm* Main = Application.MainForm(); Main && Main->FormDriver())
    if (HWND MainWindow = static_cast<TWinFormWindow*>(Main->FormDriver())->Handle; MainWindow && IsWindowVisible(MainWindow))
      Owner = MainWindow;
  MessageBoxW(Owner, ToUtf16(Message).c_str(), ToUtf16(Title).c_str(), MB_OK | MB_ICONSTOP);
}

// A program started from Explorer has no standard error: the box is all its
// user sees. It has no owner, as no window of the program may be left.
void WindowSystem::ShowFatalError(const std::string& Title, const std::string& Message) {
  MessageBoxW(nullptr, ToUtf16(Message).c_str(), ToUtf16(Title).c_str(), MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}
