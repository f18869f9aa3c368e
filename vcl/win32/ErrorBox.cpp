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
