#include "Quote.h"

#include "Utf8.h"

std::string Quote(std::string_view Text) {
  std::string Out;
  bool Open = false;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    unsigned Code = static_cast<unsigned char>(C);
    // A C1 control is two bytes in UTF-8: C2 80 to C2 9F.
    const auto Next = I + 1 < Text.size() ? static_cast<unsigned char>(Text[I + 1]) : 0u;
    const bool C1 = Code == 0xC2 && Next >= 0x80 && Next <= 0x9F;
    if (C1) {
      Code = Next;
      ++I;
    }
    if (Code < 0x20 || Code == 0x7F || C1) {
      if (Open) Out += '\'';
      Open = false;
      Out.append("#").append(std::to_string(Code));
      continue;
    }
    if (!Open) Out += '\'';
    Open = true;
    Out += C;
    if (C == '\'') Out += '\'';
  }
  if (Open) Out += '\'';
  return Out.empty() ? "''" : Out;
}

std::string QuoteOutside(std::string_view Text) {
  if (Text.size() <= MaxOutsideText) return Quote(Text);
  std::size_t Cut = MaxOutsideText;
  // Back to a character's first byte, so that no character is cut in two.
  while (Cut > 0 && IsUtf8Continuation(Text[Cut])) --Cut;
  return Quote(Text.substr(0, Cut)) + "... (" + std::to_string(Text.size() - Cut) + " bytes more)";
}
