// Sets the system colours in the process of a program that has the
// "System colours" window (ColourSetter.cpp):
//   set_colours.exe FACE TEXT    the button face and the text, hex 0xBBGGRR;
//                                exit 1 when there is no such window or it
//                                does not answer, or the system refused

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int Argc, char** Argv) {
  if (Argc != 3) {
    std::fprintf(stderr, "usage: set_colours FACE TEXT\n");
    return 2;
  }
  HWND Window = FindWindowW(nullptr, L"System colours");
  DWORD_PTR Result = 0;
  if (!Window || !SendMessageTimeoutW(Window, WM_APP, std::strtoul(Argv[1], nullptr, 16),
                                      static_cast<LPARAM>(std::strtoul(Argv[2], nullptr, 16)), SMTO_ABORTIFHUNG,
                                      10000, &Result))
    return 1;
  return Result == 1 ? 0 : 1;
}
