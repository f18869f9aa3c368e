// Says the client size of the top-level window with the given caption as
// Windows itself holds it, which under Wine may lag the X server's:
//   client_size.exe CAPTION      prints "W H"; exit 1 when there is no such window

#include <windows.h>

#include <cstdio>

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: client_size CAPTION\n");
    return 2;
  }
  HWND Window = FindWindowA(nullptr, Argv[1]);
  RECT R{};
  if (!Window || !GetClientRect(Window, &R)) return 1;
  std::printf("%ld %ld\n", R.right, R.bottom);
  return 0;
}
