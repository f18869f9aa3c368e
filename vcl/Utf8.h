#pragma once
// UTF-8 both ways, the same on every window system. Text from outside may be
// anything: decoding never reads past the end and turns each byte that starts
// no well-formed sequence into one character of its own, so the text's bytes
// and its characters stay in step and a bad byte cannot swallow good ones.

#include <cstddef>
#include <string>
#include <string_view>

constexpr char32_t ReplacementCharacter = 0xFFFD;

// The character at Utf8[Pos] (Pos < Utf8.size()), moving Pos past it. A byte
// that starts no well-formed sequence (a stray continuation byte, a sequence
// cut short, an overlong form, a surrogate, beyond U+10FFFF) gives Malformed
// and moves Pos past that one byte.
char32_t DecodeUtf8(std::string_view Utf8, std::size_t& Pos, char32_t Malformed = ReplacementCharacter);

// Every character of Utf8, each malformed byte as U+FFFD: never more
// characters than Utf8 has bytes.
std::u32string DecodeUtf8(std::string_view Utf8);

// Whether Byte continues a sequence rather than starting a character: text
// cut just before one is cut inside a character.
constexpr bool IsUtf8Continuation(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80; }

// How many characters DecodeUtf8 finds in Utf8.
std::size_t Utf8Length(std::string_view Utf8);

// C appended as UTF-8; a surrogate or a value beyond U+10FFFF, which UTF-8
// cannot carry, as U+FFFD.
void AppendUtf8(std::string& Out, char32_t C);
