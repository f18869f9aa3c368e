// Linked into a program of the layer's for the tests: a hidden top-level
// window "System colours", made before main, that sets the system's button
// face and text to what it is sent (set_colours.exe). Wine keeps each
// process's own copy of the system colours, read once, so SetSysColors in
// another process never reaches the program: they are set in its process,
// and Wine then tells every top-level window as Windows does.

#include <windows.h>

namespace {

LRESULT CALLBACK Setter(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  if (Message != WM_APP) return DefWindowProcW(Window, Message, W, L);
  // The system's button writes its caption in the button text's colour.
  const INT Elements[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT, COLOR_BTNTEXT};
  const COLORREF Values[] = {static_cast<COLORREF>(W), static_cast<COLORREF>(L), static_cast<COLORREF>(L)};
  return SetSysColors(3, Elements, Values) ? 1 : 0;
}

// On the program's one thread, whose message loop serves it.
const HWND Made = [] {
  WNDCLASSW Class{};
  Class.lpfnWndProc = Setter;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.lpszClassName = L"SystemColoursSetter";
  RegisterClassW(&Class);
  // Top-level but never shown, so FindWindow from another process finds it.
  return CreateWindowExW(0, Class.lpszClassName, L"System colours", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         Class.hInstance, nullptr);
}();

}  // namespace
