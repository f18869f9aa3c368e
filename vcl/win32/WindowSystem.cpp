// The layer's window system on Windows: USER for windows and messages, GDI
// for pixels and fonts, the wide-character API throughout; the system's own
// button and message box: native look, keyboard and accessibility come with them.

#include "WindowSystem.h"

#include <utility>
#include <vector>

#include "Application.h"
#include "Fonts.h"
#include "FormWindow.h"
#include "Win32.h"
#include "WindowSystemRegistry.h"

#include <commctrl.h>

std::string ExecutablePath() {
  std::vector<wchar_t> Path(MAX_PATH);
  for (;;) {
    DWORD N = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
    if (N == 0) return {};
    if (N < Path.size()) return ToUtf8(std::wstring_view(Path.data(), N));
    Path.resize(Path.size() * 2);
  }
}

namespace {

// Only two requests change the first appearance: maximised, and minimised
// without activation. Any other, a plain minimised one included, shows normally.
TShowCommand LauncherShow() {
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  GetStartupInfoW(&Startup);
  if (!(Startup.dwFlags & STARTF_USESHOWWINDOW)) return TShowCommand::Normal;
  switch (Startup.wShowWindow) {
    case SW_SHOWMAXIMIZED:
      return TShowCommand::Maximized;
    case SW_SHOWMINNOACTIVE:
      return TShowCommand::MinimizedNoActivate;
    default:
      return TShowCommand::Normal;
  }
}

void HandleOneMessage() {
  MSG Message;
  BOOL Got = GetMessageW(&Message, nullptr, 0, 0);
  if (Got == -1) RaiseLastError("waiting for a message");
  if (Got == 0) {
    Application.Terminate();
    return;
  }
  if (Message.message == WM_KEYDOWN)
    if (TWinFormWindow* Form = TWinFormWindow::Of(GetAncestor(Message.hwnd, GA_ROOT)); Form && Form->Key(Message))
      return;
  TranslateMessage(&Message);
  DispatchMessageW(&Message);
}

// Owns the application's window, which owns the main form's and stands for
// it on the task bar, and the fonts; hands both to the windows it makes.
class TWinWindowSystem : public TWindowSystem {
public:
  explicit TWinWindowSystem(const std::string& Title);
  // Destroys the application's window, and the forms' windows it owns, if any are left.
  ~TWinWindowSystem() override;
  TWinWindowSystem(const TWinWindowSystem&) = delete;
  TWinWindowSystem& operator=(const TWinWindowSystem&) = delete;

  TShowCommand LauncherShowCommand() override { return LauncherShow(); }
  int NewWindowPixelsPerInch() override { return ScreenDensity(); }
  TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) override;
  std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form, TFormDriver* Owner) override;
  void HandleMessage() override { HandleOneMessage(); }
  // Every pixel is on the window as it is written.
  void Present() override {}
  bool ShowErrorBox(const std::string& Title, const std::string& Message) override;
  void ShowFatalError(const std::string& Title, const std::string& Message) override;

private:
  static LRESULT CALLBACK ApplicationProcedure(HWND Window, UINT Message, WPARAM W, LPARAM L);
  LRESULT ApplicationMessage(UINT Message, WPARAM W, LPARAM L);
  // The main form's window while it lives: the first made without an owner.
  TWinFormWindow* MainWindow() const { return TWinFormWindow::Of(MainHandle); }

  HWND AppWindow = nullptr;
  // By handle, which the system stops answering for once the window is gone.
  HWND MainHandle = nullptr;
  TWinFonts Fonts;
};

TWinWindowSystem::TWinWindowSystem(const std::string& Title) {
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);

  WNDCLASSEXW C{};
  C.cbSize = sizeof C;
  C.lpfnWndProc = ApplicationProcedure;
  C.hInstance = Instance();
  C.hIcon = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                          GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  C.hIconSm = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  C.lpszClassName = L"TApplication";
  if (!RegisterClassExW(&C) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    RaiseLastError("registering the application's window class");
  AppWindow = CreateWindowExW(0, L"TApplication", ToUtf16(Title).c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                              nullptr, Instance(), nullptr);
  if (!AppWindow) RaiseLastError("creating the application's window");
  SetWindowLongPtrW(AppWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWinWindowSystem::~TWinWindowSystem() {
  SetWindowLongPtrW(AppWindow, GWLP_USERDATA, 0);
  DestroyWindow(AppWindow);
}

LRESULT CALLBACK TWinWindowSystem::ApplicationProcedure(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  auto* Self = reinterpret_cast<TWinWindowSystem*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  return Self ? Self->ApplicationMessage(Message, W, L) : DefWindowProcW(Window, Message, W, L);
}

// The application's window has no size: it is there for its task bar entry,
// which stands for the main form.
LRESULT TWinWindowSystem::ApplicationMessage(UINT Message, WPARAM W, LPARAM L) {
  TWinFormWindow* Main = MainWindow();
  switch (Message) {
    case WM_SYSCOMMAND:
      if ((W & 0xFFF0) == SC_RESTORE) {
        LRESULT Result = DefWindowProcW(AppWindow, Message, W, L);
        if (Main) Main->ApplicationRestored();
        return Result;
      }
      if ((W & 0xFFF0) == SC_CLOSE) {
        if (Main) Guarded(&Main->Form, [Main] { Main->Form.Close(); });
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (Main && IsWindowVisible(Main->Handle)) {
        SetFocus(Main->Handle);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (Main) Guarded(&Main->Form, [Main] { Main->Form.Close(); });
      return 0;
    default:
      break;
  }
  return DefWindowProcW(AppWindow, Message, W, L);
}

TTextExtent TWinWindowSystem::MeasureText(const TFont& Font, std::string_view Utf8) {
  HDC Screen = GetDC(nullptr);
  if (!Screen) RaiseLastError("measuring the font " + Font.Name);
  HGDIOBJ Old = SelectObject(Screen, Fonts.Handle(Font));
  TEXTMETRICW Metrics{};
  BOOL Ok = GetTextMetricsW(Screen, &Metrics);
  SIZE Size{};
  std::wstring Text = ToUtf16(Utf8);
  Ok = Ok && (Text.empty() || GetTextExtentPoint32W(Screen, Text.c_str(), static_cast<int>(Text.size()), &Size));
  SelectObject(Screen, Old);
  ReleaseDC(nullptr, Screen);
  if (!Ok) RaiseLastError("measuring the font " + Font.Name);
  return {Size.cx, Metrics.tmAscent, Metrics.tmDescent};
}

std::unique_ptr<TFormDriver> TWinWindowSystem::CreateFormWindow(TForm& Form, TFormDriver* Owner) {
  auto Window = std::make_unique<TWinFormWindow>(AppWindow, Fonts, Form, static_cast<TWinFormWindow*>(Owner));
  if (!Owner && !MainWindow()) MainHandle = Window->Handle;
  return Window;
}

bool TWinWindowSystem::ShowErrorBox(const std::string& Title, const std::string& Message) {
  HWND Owner = AppWindow;
  if (TWinFormWindow* Main = MainWindow(); Main && IsWindowVisible(Main->Handle)) Owner = Main->Handle;
  MessageBoxW(Owner, ToUtf16(Message).c_str(), ToUtf16(Title).c_str(), MB_OK | MB_ICONSTOP);
  return true;
}

// A program started from Explorer has no standard error: the box is all its
// user sees. It has no owner, as no window of the program may be left.
void TWinWindowSystem::ShowFatalError(const std::string& Title, const std::string& Message) {
  MessageBoxW(nullptr, ToUtf16(Message).c_str(), ToUtf16(Title).c_str(), MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
}

bool Offered() { return true; }
std::unique_ptr<TWindowSystem> Open(const std::string& Title) { return std::make_unique<TWinWindowSystem>(Title); }
const TRegisteredWindowSystem Registered({"win32", 0, Offered, Open});

}  // namespace
