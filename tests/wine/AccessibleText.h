#pragma once
// How the small clients of the platform's accessibility API print what it
// says: UTF-8, and "(none: HRESULT)" for a value Windows (or Wine) does not give.

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

inline std::string Utf8(const wchar_t* W) {
  if (!W) return {};
  const int N = WideCharToMultiByte(CP_UTF8, 0, W, -1, nullptr, 0, nullptr, nullptr);
  std::string Out(static_cast<std::size_t>(N > 0 ? N - 1 : 0), '\0');
  if (N > 1) WideCharToMultiByte(CP_UTF8, 0, W, -1, Out.data(), N, nullptr, nullptr);
  return Out;
}

inline std::string None(HRESULT R) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "(none: 0x%08lx)", static_cast<unsigned long>(R));
  return Text;
}

// The string a call gave, which is freed; or what it gave instead.
inline std::string Text(HRESULT R, BSTR S) {
  std::string Out = R == S_OK ? Utf8(S) : None(R);
  SysFreeString(S);
  return Out;
}
