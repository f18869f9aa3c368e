// What other programs say, quoted for one line of ours: no byte that a
// terminal obeys, and no more than a bounded length of it.

#include <gtest/gtest.h>

#include "Quote.h"

namespace {

TEST(Quote, ControlsOfBothSetsGoAsTheirNumbers) {
  struct TCase {
    std::string Text, Quoted;
  };
  for (const TCase& C : {TCase{"a\x1b]2;x\x07", "'a'#27']2;x'#7"}, TCase{"\r\nb", "#13#10'b'"},
                         TCase{"\xc2\x9b" "2J", "#155'2J'"}, TCase{"\xc2\xa0", "'\xc2\xa0'"}, TCase{"it's", "'it''s'"},
                         TCase{"", "''"}}) {
    EXPECT_EQ(Quote(C.Text), C.Quoted) << C.Quoted;
    EXPECT_EQ(QuoteOutside(C.Text), C.Quoted) << C.Quoted;
  }
}

TEST(Quote, OutsideTextIsCutAtACharactersStart) {
  // 300 bytes of three-byte characters: cut back to 198, 66 of them whole.
  std::string Euros;
  for (int I = 0; I < 100; ++I) Euros += "\xe2\x82\xac";
  EXPECT_EQ(QuoteOutside(Euros), "'" + Euros.substr(0, 198) + "'... (102 bytes more)");
  const std::string Long = "x\x1b" + std::string(60000, 'A');
  const std::string Quoted = QuoteOutside(Long);
  EXPECT_LT(Quoted.size(), MaxOutsideText + 40);
  EXPECT_EQ(Quoted.find('\x1b'), std::string::npos);
  EXPECT_EQ(Quoted.substr(0, 6), "'x'#27");
}

}  // namespace
