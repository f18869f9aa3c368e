// The layer's text at the API, UTF-8 to UTF-16 and back: well-formed text as
// the system converts it, both ways, and what is not well formed as U+FFFD,
// one for each byte or lone half of a pair. Prints what differs; exits 1 then.

#include <cstdio>

#include "Win32.h"

namespace {

int Wrong = 0;

std::string Hex(const std::wstring& Text) {
  std::string Out;
  for (wchar_t C : Text) {
    char Unit[8];
    std::snprintf(Unit, sizeof Unit, " %04X", static_cast<unsigned>(static_cast<std::uint16_t>(C)));
    Out += Unit;
  }
  return Out;
}

std::wstring SystemUtf16(const std::string& Utf8) {
  const int N = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring Out(static_cast<std::size_t>(N), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(), static_cast<int>(Utf8.size()), Out.data(), N);
  return Out;
}

void Expect(bool Holds, const char* What, const std::string& Detail) {
  if (Holds) return;
  ++Wrong;
  std::printf("%s:%s\n", What, Detail.c_str());
}

}  // namespace

int main() {
  for (const std::string Good : {"Form1", "рисовать", "\x7F\xC2\x80\xEF\xBF\xBF", "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"}) {
    const std::wstring Wide = ToUtf16(Good);
    Expect(Wide == SystemUtf16(Good), "not as the system converts it", Hex(Wide));
    Expect(ToUtf8(Wide) == Good, "not back as it was", Hex(Wide));
  }
  const struct {
    std::string Utf8;
    std::wstring Utf16;
  } Bad[] = {{"\xC0\x80", L"\xFFFD\xFFFD"}, {"a\xED\xA0\x80", L"a\xFFFD\xFFFD\xFFFD"}, {"\xE2\x82", L"\xFFFD\xFFFD"}};
  for (const auto& B : Bad) Expect(ToUtf16(B.Utf8) == B.Utf16, "malformed UTF-8 not replaced", Hex(ToUtf16(B.Utf8)));
  const struct {
    std::wstring Utf16;
    std::string Utf8;
  } Halves[] = {{L"\xD800x", "\xEF\xBF\xBDx"}, {L"x\xDC00", "x\xEF\xBF\xBD"}, {L"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"}};
  for (const auto& H : Halves) Expect(ToUtf8(H.Utf16) == H.Utf8, "lone half not replaced", Hex(H.Utf16));
  return Wrong ? 1 : 0;
}
