// The layer's window system on Windows: USER for windows and messages, GDI
// for pixels and fonts, the wide-character API throughout.

#include "Application.h"
#include "WindowSystem.h"

#include <map>
#include <vector>

#include "ButtonWindow.h"
#include "FormWindow.h"
#include "StdCtrls.h"
#include "Win32.h"
#include "WindowSystems.h"

#include <commctrl.h>

namespace {

// Made by Open and gone with Close; plain pointers, so that no destructor of
// ours runs after the application object's.
HWND AppWindow = nullptr;
std::map<std::string, HFONT>* Fonts = nullptr;

TWinFormWindow* MainFormWindow() {
  TForm* Main = Application.MainForm();
  return Main ? static_cast<TWinFormWindow*>(Main->FormDriver()) : nullptr;
}

// The application's window has no size: it is there for its task bar entry,
// which stands for the main form.
LRESULT CALLBACK ApplicationProcedure(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_SYSCOMMAND:
      if ((W & 0xFFF0) == SC_RESTORE) {
        LRESULT Result = DefWindowProcW(Window, Message, W, L);
        if (TWinFormWindow* Main = MainFormWindow()) Main->ApplicationRestored();
        return Result;
      }
      if ((W & 0xFFF0) == SC_CLOSE) {
        if (TForm* Main = Application.MainForm()) Guarded(Main, [Main] { Main->Close(); });
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (TWinFormWindow* Main = MainFormWindow(); Main && Main->Handle && IsWindowVisible(Main->Handle)) {
        SetFocus(Main->Handle);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (TForm* Main = Application.MainForm()) Guarded(Main, [Main] { Main->Close(); });
      return 0;
    default:
      break;
  }
  return DefWindowProcW(Window, Message, W, L);
}

}  // namespace

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

HWND ApplicationWindow() { return AppWindow; }

HFONT FontHandle(const TFont& F) {
  if (!Fonts) throw Exception("the window system is not open");
  std::string Key = F.Name + '/' + std::to_string(F.Height) + '/' + std::to_string(F.Style) + '/' +
                    std::to_string(F.Charset);
  auto It = Fonts->find(Key);
  if (It != Fonts->end()) return It->second;
  HFONT Font = CreateFontW(F.Height, 0, 0, 0, (F.Style & fsBold) ? FW_BOLD : FW_NORMAL, (F.Style & fsItalic) != 0,
                           (F.Style & fsUnderline) != 0, (F.Style & fsStrikeOut) != 0, static_cast<DWORD>(F.Charset),
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           ToUtf16(F.Name).c_str());
  if (!Font) RaiseLastError("creating the font " + F.Name);
  return (*Fonts)[Key] = Font;
}

namespace {

void OpenApplicationWindow(const std::string& Title) {
  if (AppWindow) return;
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
  HWND Window = CreateWindowExW(0, L"TApplication", ToUtf16(Title).c_str(),
                                WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                                nullptr, Instance(), nullptr);
  if (!Window) RaiseLastError("creating the application's window");
  AppWindow = Window;
  Fonts = new std::map<std::string, HFONT>;
}

void CloseApplicationWindow() {
  if (!AppWindow) return;
  HWND Window = AppWindow;
  AppWindow = nullptr;
  DestroyWindow(Window);  // and the forms it owns, if any are left
  for (auto& Entry : *Fonts) DeleteObject(Entry.second);
  delete Fonts;
  Fonts = nullptr;
}

}  // namespace

int ScreenDensity() {
  HDC Screen = GetDC(nullptr);
  if (!Screen) return 96;
  int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  return Dpi;
}

std::string ExecutablePath() {
  std::vector<wchar_t> Path(MAX_PATH);
  for (;;) {
    DWORD N = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
    if (N == 0) return {};
    if (N < Path.size()) return ToUtf8(std::wstring_view(Path.data(), N));
    Path.resize(Path.size() * 2);
  }
}

// Only two requests change the first appearance: maximised, and minimised
// without activation. Any other, a plain minimised one included, shows normally.
namespace {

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


TTextExtent Measure(const TFont& Font, std::string_view Utf8) {
  HDC Screen = GetDC(nullptr);
  if (!Screen) RaiseLastError("measuring the font " + Font.Name);
  HGDIOBJ Old = SelectObject(Screen, FontHandle(Font));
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

// The system's own button and message box: native look, keyboard and
// accessibility come with them.
class TWinWindowSystem : public TWindowSystem {
public:
  explicit TWinWindowSystem(const std::string& Title) { OpenApplicationWindow(Title); }
  ~TWinWindowSystem() override { CloseApplicationWindow(); }

  TShowCommand LauncherShowCommand() override { return LauncherShow(); }
  int NewWindowPixelsPerInch() override { return ScreenDensity(); }
  TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) override { return Measure(Font, Utf8); }
  std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form) override { return std::make_unique<TWinFormWindow>(Form); }
  void HandleMessage() override { HandleOneMessage(); }
  // Every pixel is on the window as it is written.
  void Present() override {}

  bool ShowErrorBox(const std::string& Title, const std::string& Message) override {
    HWND Owner = ApplicationWindow();
    if (TWinFormWindow* Main = MainFormWindow(); Main && Main->Handle && IsWindowVisible(Main->Handle))
      Owner = Main->Handle;
    MessageBoxW(Owner, ToUtf16(Message).c_str(), ToUtf16(Title).c_str(), MB_OK | MB_ICONSTOP);
    return true;
  }

  // A program started from Explorer has no standard error: the box is all its
  // user sees. It has no owner, as no window of the program may be left.
  void ShowFatalError(const std::string& Title, const std::string& Message) override {
    MessageBoxW(nullptr, ToUtf16(Message).c_str(), ToUtf16(Title).c_str(), MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
  }
};

bool Offered() { return true; }
std::unique_ptr<TWindowSystem> Open(const std::string& Title) { return std::make_unique<TWinWindowSystem>(Title); }
const TRegisteredWindowSystem Registered({"win32", 0, Offered, Open});

}  // namespace
