// What every window of the program is made with: its module, and the density
// of the primary screen.

#include "Win32.h"

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

int ScreenDensity() {
  HDC Screen = GetDC(nullptr);
  if (!Screen) return 96;
  int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  return Dpi;
}
