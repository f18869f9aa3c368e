// What the platform's accessibility API says of the button of the window
// captioned as the first argument: its name, its role and its default action,
// one "key: value" line each, in UTF-8; with "press" as the second argument it
// then does the default action. A value Windows (or Wine) does not give is
// printed as "(none: HRESULT)".

#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

#include "AccessibleText.h"

int wmain(int Argc, wchar_t** Argv) {
  if (Argc < 2) {
    std::fprintf(stderr, "usage: accessible_button CAPTION [press]\n");
    return 2;
  }
  HWND Form = FindWindowW(nullptr, Argv[1]);
  HWND Button = Form ? FindWindowExW(Form, nullptr, L"Button", nullptr) : nullptr;
  if (!Button) {
    std::fprintf(stderr, "no window with a button\n");
    return 1;
  }
  CoInitialize(nullptr);
  IAccessible* A = nullptr;
  // Not IID_IAccessible: MinGW's import library takes that data export for code.
  HRESULT R = AccessibleObjectFromWindow(Button, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&A));
  if (R != S_OK || !A) {
    std::printf("object: %s\n", None(R).c_str());
    return 1;
  }
  VARIANT Self;
  VariantInit(&Self);
  Self.vt = VT_I4;
  Self.lVal = CHILDID_SELF;
  BSTR S = nullptr;
  R = A->get_accName(Self, &S);
  std::printf("name: %s\n", Text(R, S).c_str());
  VARIANT Role;
  VariantInit(&Role);
  R = A->get_accRole(Self, &Role);
  if (R == S_OK && Role.vt == VT_I4)
    std::printf("role: %ld\n", Role.lVal);
  else
    std::printf("role: %s\n", None(R).c_str());
  S = nullptr;
  R = A->get_accDefaultAction(Self, &S);
  std::printf("default action: %s\n", Text(R, S).c_str());
  if (Argc > 2 && std::wstring(Argv[2]) == L"press") {
    R = A->accDoDefaultAction(Self);
    std::printf("pressed: %s\n", R == S_OK ? "yes" : None(R).c_str());
  }
  std::fflush(stdout);
  A->Release();
  CoUninitialize();
  return 0;
}
