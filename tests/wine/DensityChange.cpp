// The program's window told by Windows that it moved to screens of other
// densities, one after another, as a monitor change tells it:
//   density_change.exe DPI...
// For each density, one line: the density, the text height of the form's font
// scaled to it (measured here, apart from the layer), the button's place and
// size in the client area, its font height, and whether the window took the
// rectangle suggested with the message.

#include <cstdio>
#include <cmath>
#include <cstdlib>

#include "Application.h"
#include "Unit1.h"

// After the layer's headers, whose names <windows.h>'s macros would spoil.
#include <windows.h>

namespace {

int TextHeightOf(int FontHeight) {
  HDC Screen = GetDC(nullptr);
  HFONT Font = CreateFontW(FontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
  HGDIOBJ Old = SelectObject(Screen, Font);
  TEXTMETRICW Metrics{};
  GetTextMetricsW(Screen, &Metrics);
  SelectObject(Screen, Old);
  DeleteObject(Font);
  ReleaseDC(nullptr, Screen);
  return Metrics.tmHeight;
}

}  // namespace

int main(int Argc, char** Argv) try {
  Application.Initialize();
  Application.CreateForm(Form1);
  Form1->Show();
  HWND Window = FindWindowW(nullptr, L"Form1");
  HWND Button = FindWindowExW(Window, nullptr, L"BUTTON", nullptr);
  if (!Window || !Button) {
    std::fprintf(stderr, "no window Form1 with a button\n");
    return 1;
  }
  for (int I = 1; I < Argc; ++I) {
    const int Dpi = std::atoi(Argv[I]);
    // A place of the density's own, so that taking it shows.
    RECT Suggested{10 + I * 20, 20 + I * 10, 10 + I * 20 + Dpi * 5, 20 + I * 10 + Dpi * 4};
    SendMessageW(Window, WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&Suggested));
    RECT Outer{}, Place{};
    GetWindowRect(Window, &Outer);
    GetWindowRect(Button, &Place);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&Place), 2);
    LOGFONTW Font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Button, WM_GETFONT, 0, 0)), sizeof Font, &Font);
    const int FontHeight = -static_cast<int>(std::lround(11.0 * Dpi / 96));
    std::printf("%d: text %d, button %ld %ld %ld %ld, font %ld, %s\n", Dpi, TextHeightOf(FontHeight), Place.left,
                Place.top, Place.right - Place.left, Place.bottom - Place.top, Font.lfHeight,
                EqualRect(&Outer, &Suggested) ? "suggested place" : "another place");
  }
  return 0;
} catch (const std::exception& E) {
  std::fprintf(stderr, "%s\n", E.what());
  return 1;
}
