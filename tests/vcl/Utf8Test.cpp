/*
 * Checks UTF-8 in both directions. One table runs the same bytes through the decoding of a whole
 * string and through the count of its characters; the overload that takes a position is then tried
 * step by step. The encoder is checked by decoding what it wrote, so those tests rely on the
 * decoder being right.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

namespace {

constexpr char32_t R = ReplacementCharacter;

struct TDecodeCase {
  const char* Name;
  // A std::string, since a plain pointer would end the NUL case at its second byte.
  std::string Bytes;
  std::u32string Characters;
  friend std::ostream& operator<<(std::ostream& Out, const TDecodeCase& C) { return Out << C.Name; }
};

class Utf8Decode : public testing::TestWithParam<TDecodeCase> {};

// Each malformed byte is one U+FFFD, and what follows it is read afresh.
TEST_P(Utf8Decode, GivesEachWellFormedSequenceAndReplacesEachBadByte) {
  EXPECT_EQ(DecodeUtf8(GetParam().Bytes), GetParam().Characters);
  // The count must agree with the decoding on malformed input too, where each replacement counts
  // as one.
  EXPECT_EQ(Utf8Length(GetParam().Bytes), GetParam().Characters.size());
}

// E0 9F BF gives three replacements: after E0 the second byte must be at least A0, so E0 is bad
// alone, and 9F and BF are then stray. In D0 D0 B6 only the first D0 is lost, as the second starts
// a good pair.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    testing::Values(
        TDecodeCase{"empty", "", U""}, TDecodeCase{"ascii", "Form1", U"Form1"},
        TDecodeCase{"every_length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                    U"\x7F\x80\x7FF\x800\xFFFF\U00010000\U0010FFFF"},
        TDecodeCase{"cyrillic", "рисовать", U"рисовать"},
        TDecodeCase{"nul_is_a_character", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        TDecodeCase{"overlong_two", "\xC0\x80x", {R, R, U'x'}},
        TDecodeCase{"overlong_c1", "\xC1\xBF", {R, R}},
        TDecodeCase{"overlong_three", "\xE0\x9F\xBF", {R, R, R}},
        TDecodeCase{"overlong_four", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        TDecodeCase{"surrogate_high", "\xED\xA0\x80", {R, R, R}},
        TDecodeCase{"surrogate_low", "\xED\xBF\xBF", {R, R, R}},
        TDecodeCase{"beside_surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\xD7FF\xE000"},
        TDecodeCase{"beyond_10ffff", "\xF4\x90\x80\x80", {R, R, R, R}},
        TDecodeCase{"lead_f5_and_up", "\xF5\x80\xFF", {R, R, R}},
        TDecodeCase{"stray_continuation", "a\x80\xBF" "b", {U'a', R, R, U'b'}},
        TDecodeCase{"truncated_at_end", "x\xE2\x82", {U'x', R, R}},
        TDecodeCase{"truncated_four_at_end", "\xF0\x9F\x98", {R, R, R}},
        TDecodeCase{"truncated_before_ascii", "\xE2\x82x\xD0", {R, R, U'x', R}},
        TDecodeCase{"truncated_before_good", "\xD0\xD0\xB6", {R, U'ж'}}));

TEST(Utf8Decode, MovesPastOneCharacterOrOneByteAndTellsMalformedAsAsked) {
  const std::string Text = "\xD0\xB6\xE0\x80\x80!";
  std::size_t Pos = 0;
  // The third argument is what malformed input returns. This value is no character, so it cannot
  // be mistaken for a U+FFFD in the text.
  EXPECT_EQ(DecodeUtf8(Text, Pos, 0xFFFFFFFF), U'ж');
  EXPECT_EQ(Pos, 2u);
  EXPECT_EQ(DecodeUtf8(Text, Pos, 0xFFFFFFFF), char32_t{0xFFFFFFFF});
  EXPECT_EQ(Pos, 3u);
  // Cut short by the end of the view, not of the string behind it.
  const std::string Euro = "\xE2\x82\xAC";
  Pos = 0;
  EXPECT_EQ(DecodeUtf8(std::string_view(Euro).substr(0, 2), Pos), R);
  EXPECT_EQ(Pos, 1u);
}

TEST(Utf8Encode, WritesEveryScalarValueSoThatItDecodesBack) {
  // Takes each value below 0x20000, then every 63rd; a step of 63 rather than 64 keeps the last
  // byte changing.
  for (char32_t C = 0; C <= 0x10FFFF; C = C < 0x20000 ? C + 1 : C + 0x3F) {
    // Surrogates are written as the replacement and would not decode back to themselves.
    if (C >= 0xD800 && C <= 0xDFFF) continue;
    std::string Out;
    AppendUtf8(Out, C);
    std::size_t Pos = 0;
    const char32_t Back = DecodeUtf8(Out, Pos, 0xFFFFFFFF);
    ASSERT_EQ(Back, C) << std::hex << static_cast<unsigned>(C);
    ASSERT_EQ(Pos, Out.size()) << std::hex << static_cast<unsigned>(C);
  }
}

TEST(Utf8Encode, WritesWhatUtf8CannotCarryAsTheReplacement) {
  // Both ends of the surrogate range, the first value past Unicode's last, and the largest of all.
  // The "a" shows that the text already there is kept.
  for (char32_t C : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    std::string Out = "a";
    AppendUtf8(Out, C);
    EXPECT_EQ(Out, "a\xEF\xBF\xBD") << std::hex << static_cast<unsigned>(C);
  }
}

}  // namespace
