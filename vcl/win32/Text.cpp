#include "Win32.h"

#include <cstdint>
#include <vector>

#include "Utf8.h"

std::wstring ToUtf16(std::string_view Utf8) {
  std::wstring Out;
  Out.reserve(Utf8.size());
  for (char32_t C : DecodeUtf8(Utf8)) {
    if (C < 0x10000) {
      Out += static_cast<wchar_t>(C);
    } else {
      C -= 0x10000;
      Out += static_cast<wchar_t>(0xD800 + (C >> 10));
      Out += static_cast<wchar_t>(0xDC00 + (C & 0x3FF));
    }
  }
  return Out;
}

// The system's text may hold half of a pair alone: that is U+FFFD.
std::string ToUtf8(std::wstring_view Utf16) {
  auto Unit = [&](std::size_t I) { return static_cast<char32_t>(static_cast<std::uint16_t>(Utf16[I])); };
  std::string Out;
  Out.reserve(Utf16.size());
  for (std::size_t I = 0; I < Utf16.size(); ++I) {
    char32_t C = Unit(I);
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Utf16.size() && Unit(I + 1) >= 0xDC00 && Unit(I + 1) <= 0xDFFF)
      C = 0x10000 + ((C - 0xD800) << 10) + (Unit(++I) - 0xDC00);
    AppendUtf8(Out, C);
  }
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
