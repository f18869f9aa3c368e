/*
 * Turns UTF-8 bytes into code points and code points into bytes. The decoder of a single character
 * does all the checking, and both the whole-string decoder and the counter loop over it, so a
 * count equals the length of the decoded string.
 */
#include "Utf8.h"

namespace {

bool IsSurrogate(char32_t C) { return C >= 0xD800 && C <= 0xDFFF; }

// The length a lead byte announces; 0 for one that leads nothing (a
// continuation byte, C0 and C1 which only start overlong forms, F5 and up).
std::size_t SequenceLength(unsigned char Lead) {
  if (Lead < 0x80) return 1;
  if (Lead < 0xC2) return 0;
  if (Lead < 0xE0) return 2;
  if (Lead < 0xF0) return 3;
  if (Lead < 0xF5) return 4;
  return 0;
}

}  // namespace

char32_t DecodeUtf8(std::string_view Utf8, std::size_t& Pos, char32_t Malformed) {
  auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Utf8[K]); };
  const unsigned char Lead = Byte(Pos);
  const std::size_t Length = SequenceLength(Lead);
  if (Length == 1) return ++Pos, Lead;
  // Pos is below the size, so the subtraction cannot wrap, and the bytes read below all lie inside
  // the text.
  if (Length == 0 || Length > Utf8.size() - Pos) return ++Pos, Malformed;
  // Keeps the lead's 5, 4 or 3 payload bits for a length of 2, 3 or 4. E2 82 AC starts as 2,
  // becomes 0x82, then 0x20AC.
  char32_t C = Lead & (0x7Fu >> Length);
  for (std::size_t K = 1; K < Length; ++K) {
    if (!IsUtf8Continuation(Utf8[Pos + K])) return ++Pos, Malformed;
    C = (C << 6) | (Byte(Pos + K) & 0x3Fu);
  }
  // The smallest value that needs this length: E0 80 80 decodes to 0, below 0x800, and is refused
  // as overlong.
  const char32_t Least = Length == 2 ? 0x80 : Length == 3 ? 0x800 : 0x10000;
  if (C < Least || IsSurrogate(C) || C > 0x10FFFF) return ++Pos, Malformed;
  Pos += Length;
  return C;
}

std::u32string DecodeUtf8(std::string_view Utf8) {
  std::u32string Out;
  Out.reserve(Utf8.size());
  for (std::size_t Pos = 0; Pos < Utf8.size();) Out += DecodeUtf8(Utf8, Pos);
  return Out;
}

std::size_t Utf8Length(std::string_view Utf8) {
  std::size_t Count = 0;
  for (std::size_t Pos = 0; Pos < Utf8.size(); ++Count) DecodeUtf8(Utf8, Pos);
  return Count;
}

void AppendUtf8(std::string& Out, char32_t C) {
  if (IsSurrogate(C) || C > 0x10FFFF) C = ReplacementCharacter;
  auto Put = [&](char32_t V) { Out += static_cast<char>(V); };
  if (C < 0x80) {
    Put(C);
  } else if (C < 0x800) {
    Put(0xC0 | (C >> 6));
    Put(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Put(0xE0 | (C >> 12));
    Put(0x80 | ((C >> 6) & 0x3F));
    Put(0x80 | (C & 0x3F));
  } else {
    Put(0xF0 | (C >> 18));
    Put(0x80 | ((C >> 12) & 0x3F));
    Put(0x80 | ((C >> 6) & 0x3F));
    Put(0x80 | (C & 0x3F));
  }
}
