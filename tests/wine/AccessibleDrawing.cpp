// What the platform's accessibility API says of the client area of the window
// captioned as the first argument, as a screen reader in another process asks:
//   accessible_drawing CAPTION            its name and description, now
//   accessible_drawing CAPTION changes N  "listening" once its hook is set,
//                                         then the description at each of
//                                         the next N changes the window
//                                         announces; fails if they have not
//                                         all come within 30 s
// One "key: value" line each, in UTF-8; a value Windows (or Wine) does not
// give is printed as "(none: HRESULT)".

#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "AccessibleText.h"

namespace {

HWND Form = nullptr;
int Heard = 0;  // changes announced so far
int Said = 0;   // and read since

void Say(const char* Key, HRESULT R, BSTR S) {
  std::printf("%s: %s\n", Key, Text(R, S).c_str());
  std::fflush(stdout);
}

// Asked afresh each time, as a reader does that hears of a change.
bool SayClient(bool NameToo) {
  IAccessible* A = nullptr;
  // Not IID_IAccessible: MinGW's import library takes that data export for code.
  HRESULT R = AccessibleObjectFromWindow(Form, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&A));
  if (R != S_OK || !A) {
    std::printf("object: %s\n", None(R).c_str());
    std::fflush(stdout);
    return false;
  }
  VARIANT Self;
  VariantInit(&Self);
  Self.vt = VT_I4;
  Self.lVal = CHILDID_SELF;
  BSTR S = nullptr;
  if (NameToo) {
    R = A->get_accName(Self, &S);
    Say("name", R, S);
    S = nullptr;
  }
  R = A->get_accDescription(Self, &S);
  Say("description", R, S);
  A->Release();
  return true;
}

void CALLBACK Changed(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG Child, DWORD, DWORD) {
  if (Event == EVENT_OBJECT_DESCRIPTIONCHANGE && Window == Form && Object == OBJID_CLIENT && Child == CHILDID_SELF)
    ++Heard;
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  if (Argc < 2) {
    std::fprintf(stderr, "usage: accessible_drawing CAPTION [changes N]\n");
    return 2;
  }
  Form = FindWindowW(nullptr, Argv[1]);
  if (!Form) {
    std::fprintf(stderr, "no such window\n");
    return 1;
  }
  CoInitialize(nullptr);
  int Code = 0;
  if (Argc > 3 && std::wstring(Argv[2]) == L"changes") {
    DWORD Process = 0;
    GetWindowThreadProcessId(Form, &Process);
    HWINEVENTHOOK Hook = SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                                         Changed, Process, 0, WINEVENT_OUTOFCONTEXT);
    if (!Hook) {
      std::fprintf(stderr, "no hook: error %lu\n", GetLastError());
      return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    const int Wanted = static_cast<int>(std::wcstol(Argv[3], nullptr, 10));
    const DWORD Limit = 30000, Start = GetTickCount();
    // Out-of-context events come as messages to this thread.
    for (DWORD Passed = 0; Heard < Wanted && Passed < Limit; Passed = GetTickCount() - Start) {
      if (MsgWaitForMultipleObjects(0, nullptr, FALSE, Limit - Passed, QS_ALLINPUT) != WAIT_OBJECT_0) break;
      MSG Message;
      while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Message);
      // Read once the hook has returned, as the window may still be telling.
      for (; Said < Heard; ++Said) SayClient(false);
    }
    UnhookWinEvent(Hook);
    Code = Heard >= Wanted ? 0 : 1;
  } else if (!SayClient(true)) {
    Code = 1;
  }
  CoUninitialize();
  return Code;
}
