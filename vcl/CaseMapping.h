#pragma once
// Unicode's lower-case mapping on code points: the same on every system,
// whatever the locale.

#include <cstddef>
#include <string>
#include <string_view>

// The simple lower-case mapping of one code point; the code point itself where
// it has none.
char32_t LowerCase(char32_t C);

// Whether the code point is a letter with a case partner, either way.
bool IsCased(char32_t C);

// The number of bytes the character at the front of Utf8 takes: 0 when empty,
// 1 for a byte that starts no well-formed UTF-8 sequence.
std::size_t FirstCharacterSize(std::string_view Utf8);

// Utf8 with every letter from byte From (a character's first byte) on in
// lower case. What comes before
// From stays as it is but counts as context: a capital sigma that ends a word
// takes the final form. Bytes that are not UTF-8 pass through unchanged.
std::string LowerCase(std::string_view Utf8, std::size_t From = 0);
