#include "Win32.h"

#include <vector>

std::wstring ToUtf16(std::string_view Utf8) {
  if (Utf8.empty()) return {};
  int N = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring Out(static_cast<std::size_t>(N), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Out.data(), N);
  return Out;
}

std::string ToUtf8(std::wstring_view Utf16) {
  if (Utf16.empty()) return {};
  int N = WideCharToMultiByte(CP_UTF8, 0, Utf16.data(), static_cast<int>(Utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string Out(static_cast<std::size_t>(N), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Utf16.data(), static_cast<int>(Utf16.size()), Out.data(), N, nullptr, nullptr);
  return Out;
}

COLORREF ColorRef(TColor Color) {
  if (Color < 0) return GetSysColor(Color & 0xFF);
  return static_cast<COLORREF>(Color) & 0xFFFFFF;
}

void RaiseLastError(const std::string& What) {
  DWORD Code = GetLastError();
  wchar_t* Text = nullptr;
  DWORD N = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  std::wstring Message = N ? std::wstring(Text, N) : L"system error " + std::to_wstring(Code);
  if (Text) LocalFree(Text);
  while (!Message.empty() && (Message.back() == L'\n' || Message.back() == L'\r' || Message.back() == L' '))
    Message.pop_back();
  throw Exception(What + ": " + ToUtf8(Message));
}
