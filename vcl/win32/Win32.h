#pragma once
// What the layer's Win32 files share, private to them: text at the API,
// colours as the system gives them, the system's errors, and the windows and
// fonts the whole application has one of.
//
// The layer's headers come before <windows.h>, whose macros (RegisterClass,
// FindResource, ...) would otherwise rename the layer's own functions.

#include <string>
#include <string_view>

#include "Application.h"
#include "Controls.h"
#include "Graphics.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// UTF-8 inside the layer, UTF-16 at the API.
std::wstring ToUtf16(std::string_view Utf8);
std::string ToUtf8(std::wstring_view Utf16);

// The colour as the system draws it: system colours from the system itself.
COLORREF ColorRef(TColor Color);

// Throws Exception "What: <the system's message for the last error>".
[[noreturn]] void RaiseLastError(const std::string& What);

// Runs Body for a window procedure: an exception that escapes it goes to
// Application.HandleException with Sender, and never further.
template <class F>
void Guarded(TObject* Sender, F&& Body) noexcept {
  try {
    Application.Guarded(Sender, Body);
  } catch (...) {
    // The error box itself failed: nothing more can be said, and the loop goes on.
  }
}

HINSTANCE Instance();
// The application's own window: it owns the main form, and its task bar entry
// is the application's. Null before WindowSystem::Open.
HWND ApplicationWindow();
// The density of the primary screen, which new windows start at.
int ScreenDensity();
// The font as asked, created once; the system substitutes a missing family.
HFONT FontHandle(const TFont& Font);
