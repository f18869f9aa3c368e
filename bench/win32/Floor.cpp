// The yardstick for parabola.exe: the same window, button, caption and font
// with bare Win32, and the same 402 pixel writes on a click, each through the
// window's device context. Like the program it computes the figure on each click.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

#include "PlotFigure.h"

namespace {

HWND Form;

class TWindowCanvas : public TCanvas {
protected:
  void SetPixel(int X, int Y, TColor Color) override {
    HDC Dc = GetDC(Form);
    ::SetPixel(Dc, X, Y, static_cast<COLORREF>(Color) & 0xFFFFFF);
    ReleaseDC(Form, Dc);
  }
  TColor GetPixel(int, int) override { return clBlack; }
};

LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_COMMAND:
      if (HIWORD(W) == BN_CLICKED) {
        TWindowCanvas Canvas;
        PlotFigure(Canvas);
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(Window, Message, W, L);
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);
  WNDCLASSEXW C{};
  C.cbSize = sizeof C;
  C.lpfnWndProc = Procedure;
  C.hInstance = GetModuleHandleW(nullptr);
  C.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  C.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  C.lpszClassName = L"TForm1";
  RegisterClassExW(&C);
  Form = CreateWindowExW(0, L"TForm1", L"Form1", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 219, 130, 456, 426, nullptr,
                         nullptr, C.hInstance, nullptr);
  HWND Button = CreateWindowExW(0, L"BUTTON", L"рисовать", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 8,
                                75, 25, Form, nullptr, C.hInstance, nullptr);
  HFONT Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
  SendMessageW(Button, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  ShowWindow(Form, SW_SHOWNORMAL);
  SetFocus(Button);
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  DeleteObject(Font);
  return 0;
}
