// The program's form where the system's colours change while it runs:
//   system_colours.exe              runs Form1 as the program does, beside a
//                                   hidden window "System colours" that sets
//                                   the colours it is sent
//   system_colours.exe FACE TEXT    sends that window a button face and a
//                                   text (hex 0xBBGGRR); exit 1 when
//                                   there is no such window or it does not answer
// Wine keeps each process's own copy of the system colours, read once, so
// SetSysColors in another process never reaches the form: they are set in
// the form's process, which has Wine tell every top-level window as Windows
// does.

#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "Unit1.h"

// After the layer's headers, whose names <windows.h>'s macros would spoil.
#include <windows.h>

namespace {

constexpr wchar_t Caption[] = L"System colours";

LRESULT CALLBACK Setter(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  if (Message != WM_APP) return DefWindowProcW(Window, Message, W, L);
  // The system's button writes its caption in the button text's colour.
  const INT Elements[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT, COLOR_BTNTEXT};
  const COLORREF Values[] = {static_cast<COLORREF>(W), static_cast<COLORREF>(L), static_cast<COLORREF>(L)};
  return SetSysColors(3, Elements, Values) ? 1 : 0;
}

int Send(const char* Face, const char* Text) {
  HWND Window = FindWindowW(nullptr, Caption);
  DWORD_PTR Result = 0;
  if (!Window || !SendMessageTimeoutW(Window, WM_APP, std::strtoul(Face, nullptr, 16),
                                      static_cast<LPARAM>(std::strtoul(Text, nullptr, 16)), SMTO_ABORTIFHUNG, 10000,
                                      &Result))
    return 1;
  return Result == 1 ? 0 : 1;
}

}  // namespace

int main(int Argc, char** Argv) try {
  if (Argc == 3) return Send(Argv[1], Argv[2]);
  if (Argc != 1) {
    std::fprintf(stderr, "usage: system_colours [FACE TEXT]\n");
    return 2;
  }
  WNDCLASSW Class{};
  Class.lpfnWndProc = Setter;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.lpszClassName = L"SystemColoursSetter";
  RegisterClassW(&Class);
  // Top-level but never shown, so FindWindow from another process finds it.
  CreateWindowExW(0, Class.lpszClassName, Caption, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Class.hInstance, nullptr);
  Application.Initialize();
  Application.CreateForm<TForm1>(Form1);
  Application.Run();
  return 0;
} catch (const std::exception& E) {
  Application.ShowFatalException(E);
  return 1;
}
