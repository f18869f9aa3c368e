#include "FormWindow.h"

#include <algorithm>
#include <vector>

#include "Application.h"
#include "ButtonWindow.h"
#include "ClientAccessible.h"
#include "StdCtrls.h"

namespace {

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

HICON MainIcon(int Size) {
  return static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, Size, Size, LR_DEFAULTCOLOR));
}

// One window class per form class, made when its first window is. No
// CS_HREDRAW or CS_VREDRAW: a resize repaints only what it uncovers.
void RegisterFormClass(const std::wstring& Name, WNDPROC Procedure) {
  WNDCLASSEXW Existing{};
  Existing.cbSize = sizeof Existing;
  if (GetClassInfoExW(Instance(), Name.c_str(), &Existing)) return;
  WNDCLASSEXW C{};
  C.cbSize = sizeof C;
  C.style = CS_DBLCLKS;
  C.lpfnWndProc = Procedure;
  C.hInstance = Instance();
  C.hIcon = MainIcon(GetSystemMetrics(SM_CXICON));
  C.hIconSm = MainIcon(GetSystemMetrics(SM_CXSMICON));
  C.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  C.lpszClassName = Name.c_str();
  if (!RegisterClassExW(&C)) RaiseLastError("registering the window class " + ToUtf8(Name));
}

// What the system has Dc erase: its visible region, which for a repaint is
// the part to repaint less what stays covered, told to the form rectangle by
// rectangle as one repaint; where the system gives no region, its bounds.
std::vector<RECT> ErasedParts(HWND Window, HDC Dc) {
  std::vector<RECT> Parts;
  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  bool Known = false;
  if (Region && GetRandomRgn(Dc, Region, SYSRGN) == 1) {  // on the screen
    POINT Origin{0, 0};
    ClientToScreen(Window, &Origin);
    OffsetRgn(Region, -Origin.x, -Origin.y);
    const DWORD Size = GetRegionData(Region, 0, nullptr);
    std::vector<char> Data(std::max<std::size_t>(Size, sizeof(RGNDATAHEADER)));
    auto* Rects = reinterpret_cast<RGNDATA*>(Data.data());
    if (Size && GetRegionData(Region, Size, Rects) == Size && Rects->rdh.iType == RDH_RECTANGLES) {
      const auto Fit = static_cast<DWORD>((Size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
      const auto* First = reinterpret_cast<const RECT*>(Rects->Buffer);
      Parts.assign(First, First + std::min(Rects->rdh.nCount, Fit));
      Known = true;
    }
  }
  if (Region) DeleteObject(Region);
  if (RECT Bounds; !Known && GetClipBox(Dc, &Bounds) > NULLREGION) Parts.push_back(Bounds);
  return Parts;
}

}  // namespace

TWinFormWindow::TWinFormWindow(HWND ApplicationWindow, TWinFonts& AFonts, TForm& AForm, TWinFormWindow* AOwner)
    : Form(AForm), AppWindow(ApplicationWindow), Fonts(AFonts), Main(!AOwner) {
  HWND Owner = AOwner && AOwner->Handle ? AOwner->Handle : AppWindow;

  TellReadersOfDrawings();
  std::wstring Class = ToUtf16(Form.ClassName());
  RegisterFormClass(Class, Procedure);
  int Width = Form.Width, Height = Form.Height;
  if (Form.SizeIsClientSize) {
    RECT R{0, 0, Width, Height};
    AdjustWindowRectEx(&R, FormStyle, FALSE, 0);
    Width = R.right - R.left;
    Height = R.bottom - R.top;
  }
  // Handle is set as the window is made, for the messages creation sends.
  if (!CreateWindowExW(0, Class.c_str(), ToUtf16(Form.Caption).c_str(), FormStyle, Form.Left, Form.Top, Width, Height,
                       Owner, nullptr, Instance(), this))
    RaiseLastError("creating the window of " + Form.Name);
}

TWinFormWindow::~TWinFormWindow() {
  if (!Handle) return;
  HWND Window = Handle;
  Handle = nullptr;
  SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
  DestroyWindow(Window);
}

TWinFormWindow* TWinFormWindow::Of(HWND Window) {
  if (!Window || reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Window, GWLP_WNDPROC)) != Procedure) return nullptr;
  return reinterpret_cast<TWinFormWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

void TWinFormWindow::Show(TShowCommand Command) {
  if (Main)
    ShowWindow(AppWindow, Command == TShowCommand::MinimizedNoActivate ? SW_SHOWMINNOACTIVE : SW_SHOWNA);
  switch (Command) {
    case TShowCommand::Maximized:
      ShowWindow(Handle, SW_SHOWMAXIMIZED);
      break;
    case TShowCommand::MinimizedNoActivate:
      // The application starts minimised; the form shows once it is restored.
      if (Main)
        HiddenByMinimize = true;
      else
        ShowWindow(Handle, SW_SHOWMINNOACTIVE);
      break;
    case TShowCommand::Normal:
      ShowWindow(Handle, SW_SHOWNORMAL);
      break;
  }
}

void TWinFormWindow::Hide() { ShowWindow(Handle, SW_HIDE); }

void TWinFormWindow::ApplicationRestored() {
  if (!HiddenByMinimize) return;
  HiddenByMinimize = false;
  ShowWindow(Handle, SW_SHOWNORMAL);
  SetForegroundWindow(Handle);
}

int TWinFormWindow::ClientWidth() const {
  RECT R{};
  GetClientRect(Handle, &R);
  return R.right;
}

int TWinFormWindow::ClientHeight() const {
  RECT R{};
  GetClientRect(Handle, &R);
  return R.bottom;
}

// Each write asks the window for its device context again; the system clips
// it to the client area, so a write outside it does nothing.
void TWinFormWindow::SetPixel(int X, int Y, TColor Color) {
  HDC Dc = Handle ? GetDC(Handle) : nullptr;
  if (!Dc) throw EOutOfResources("Error creating window device context");
  ::SetPixel(Dc, X, Y, ColorRef(Color));
  ReleaseDC(Handle, Dc);
}

TColor TWinFormWindow::GetPixel(int X, int Y) {
  HDC Dc = Handle ? GetDC(Handle) : nullptr;
  if (!Dc) throw EOutOfResources("Error creating window device context");
  COLORREF C = ::GetPixel(Dc, X, Y);
  ReleaseDC(Handle, Dc);
  return C == CLR_INVALID ? clBlack : static_cast<TColor>(C);
}

int TWinFormWindow::PixelsPerInch() const {
  // Named at run time: older systems have no density per window.
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto GetDpi = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (const UINT Dpi = Handle && GetDpi ? GetDpi(Handle) : 0; Dpi > 0) return static_cast<int>(Dpi);
  return ScreenDensity();
}

// A box sized by its contents takes its new size about its corner; the
// background is painted now, the buttons repaint themselves as they move.
void TWinFormWindow::Refitted() {
  if (!Handle) return;
  if (Form.SizeIsClientSize) {
    RECT R{0, 0, Form.Width, Form.Height};
    AdjustWindowRectEx(&R, FormStyle, FALSE, 0);
    SetWindowPos(Handle, nullptr, 0, 0, R.right - R.left, R.bottom - R.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RedrawWindow(Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
  Form.ClientErased(0, 0, ClientWidth(), ClientHeight());
}

void TWinFormWindow::FocusButton() {
  if (TButton* B = Form.FocusedButton())
    if (auto* Driver = static_cast<TWinButtonWindow*>(B->Driver()); Driver && Driver->Handle) SetFocus(Driver->Handle);
}

std::unique_ptr<TWindowDriver> TWinFormWindow::CreateButton(TButton& Button) {
  return std::make_unique<TWinButtonWindow>(Fonts, Button, Handle);
}

// The system's button presses itself on Space; Enter and Escape are the form's.
bool TWinFormWindow::Key(const MSG& Message) {
  if (Message.message != WM_KEYDOWN) return false;
  TKey Key = Message.wParam == VK_RETURN ? TKey::Enter : Message.wParam == VK_ESCAPE ? TKey::Escape : TKey::Other;
  if (Key == TKey::Other || !(Key == TKey::Enter ? Form.FocusedButton() : Form.CancelButton())) return false;
  Application.DispatchInput(Form, {TInputKind::KeyDown, 0, 0, Key});
  return true;
}

LRESULT CALLBACK TWinFormWindow::Procedure(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  if (Message == WM_NCCREATE) {
    auto* Self = static_cast<TWinFormWindow*>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams);
    Self->Handle = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
  }
  auto* Self = reinterpret_cast<TWinFormWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (!Self) return DefWindowProcW(Window, Message, W, L);
  return Self->Dispatch(Message, W, L);
}

// The system tells top-level windows alone: the buttons are told too, and
// everything is painted afresh in the colours GetSysColor gives now.
void TWinFormWindow::SystemColorsChanged() {
  EnumChildWindows(
      Handle,
      [](HWND Child, LPARAM) {
        SendMessageW(Child, WM_SYSCOLORCHANGE, 0, 0);
        return TRUE;
      },
      0);
  RedrawWindow(Handle, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

LRESULT TWinFormWindow::Dispatch(UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_ERASEBKGND: {
      // What the system has the form repaint is the background alone.
      auto Dc = reinterpret_cast<HDC>(W);
      RECT R;
      GetClientRect(Handle, &R);
      SetDCBrushColor(Dc, ColorRef(Form.Color));
      FillRect(Dc, &R, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      Guarded(&Form, [this, Dc] {
        const std::vector<RECT> Parts = ErasedParts(Handle, Dc);
        for (std::size_t I = 0; I < Parts.size(); ++I) {
          const RECT& P = Parts[I];
          Form.ClientErased(P.left, P.top, P.right - P.left, P.bottom - P.top, I + 1 < Parts.size());
        }
      });
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      BeginPaint(Handle, &Paint);
      EndPaint(Handle, &Paint);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(W) == BN_CLICKED)
        if (TWinButtonWindow* B = TWinButtonWindow::Of(reinterpret_cast<HWND>(L))) {
          TButton& Button = B->Button;
          Guarded(&Button, [&Button] { Button.Click(); });
          return 0;
        }
      break;
    case WM_ACTIVATE:
      // An activated form gives the keyboard to its button, not to itself.
      if (LOWORD(W) != WA_INACTIVE && !HIWORD(W)) {
        FocusButton();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      FocusButton();
      return 0;
    case WM_SYSCOMMAND:
      // Minimising the main form minimises the application, whose task bar entry it is.
      if ((W & 0xFFF0) == SC_MINIMIZE && Main) {
        HiddenByMinimize = true;
        ShowWindow(Handle, SW_HIDE);
        ShowWindow(AppWindow, SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // Moved to a screen of another density: fitted to it by the rule the
      // start used, in the place the system suggests for it there.
      Guarded(&Form, [this, W] { Form.DensityChanged(HIWORD(W)); });
      // Without a suggested place (another program telling), the window keeps its own.
      if (const auto* R = reinterpret_cast<const RECT*>(L))
        SetWindowPos(Handle, nullptr, R->left, R->top, R->right - R->left, R->bottom - R->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETOBJECT:
      // The client area is the system's, but for the drawing's words.
      if (static_cast<DWORD>(L) == static_cast<DWORD>(OBJID_CLIENT))
        if (LRESULT Object = ClientAccessibleObject(Handle, W)) return Object;
      break;
    case WordsChangedMessage:
      AnnounceWordsChanged(Handle);
      return 0;
    case WM_SYSCOLORCHANGE:
      SystemColorsChanged();
      return 0;
    case WM_SETTINGCHANGE:
      // A contrast theme switched on or off; the light or dark preference
      // (ImmersiveColorSet) is not taken, as the system's own buttons keep
      // their colours under it.
      if (W == SPI_SETHIGHCONTRAST) SystemColorsChanged();
      break;
    case WM_CLOSE:
      Guarded(&Form, [this] { Form.Close(); });
      return 0;
    case WM_NCDESTROY: {
      // Destroyed along with its owner, not by us: the form lets go of this
      // driver, so nothing here may be touched after.
      HWND Window = Handle;
      Handle = nullptr;
      SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
      TForm& Closed = Form;
      Guarded(&Closed, [&Closed] { Closed.WindowDestroyed(); });
      return DefWindowProcW(Window, Message, W, L);
    }
    default:
      break;
  }
  return DefWindowProcW(Handle, Message, W, L);
}
