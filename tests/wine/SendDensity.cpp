// Tells the top-level window with the given caption, in another process, that
// the monitor it is on now has another density, as Windows does when a window
// moves to another monitor; no rectangle comes with it, so the window keeps
// its place:
//   send_density.exe CAPTION DPI    exit 1 when there is no such window or it
//                                   does not answer

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int Argc, char** Argv) {
  if (Argc != 3) {
    std::fprintf(stderr, "usage: send_density CAPTION DPI\n");
    return 2;
  }
  HWND Window = FindWindowA(nullptr, Argv[1]);
  const int Dpi = std::atoi(Argv[2]);
  DWORD_PTR Result = 0;
  if (!Window || Dpi <= 0 ||
      !SendMessageTimeoutW(Window, WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), 0, SMTO_ABORTIFHUNG, 10000, &Result))
    return 1;
  return 0;
}
