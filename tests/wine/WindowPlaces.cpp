// Says where the top-level window with the given caption and its child windows
// are, as Windows itself holds them (Wine draws children inside their
// parent's X window, so the X server cannot tell):
//   window_places.exe CAPTION    prints "client W H", then "CLASS X Y W H" per
//                                child in the client area; exit 1 when there
//                                is no such window

#include <windows.h>

#include <cstdio>

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: window_places CAPTION\n");
    return 2;
  }
  HWND Window = FindWindowA(nullptr, Argv[1]);
  RECT Client{};
  if (!Window || !IsWindowVisible(Window) || !GetClientRect(Window, &Client)) return 1;
  std::printf("client %ld %ld\n", Client.right, Client.bottom);
  for (HWND Child = GetWindow(Window, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
    char Class[64] = {};
    RECT R{};
    if (!IsWindowVisible(Child) || !GetClassNameA(Child, Class, sizeof Class) || !GetWindowRect(Child, &R)) continue;
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&R), 2);
    std::printf("%s %ld %ld %ld %ld\n", Class, R.left, R.top, R.right - R.left, R.bottom - R.top);
  }
  return 0;
}
