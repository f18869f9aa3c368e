#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "CaseMapping.h"

// Every code point against Unicode's own data file: the table is a transcript
// of its simple lower-case mappings.
TEST(CaseMapping, LowersEveryCodePointAsUnicodeDataSays) {
  std::ifstream In(UNICODE_DATA);
  ASSERT_TRUE(In) << "cannot read " << UNICODE_DATA;
  std::map<char32_t, char32_t> Lower;
  for (std::string Line; std::getline(In, Line);) {
    std::vector<std::string> Fields;
    std::istringstream Split(Line);
    for (std::string F; std::getline(Split, F, ';');) Fields.push_back(F);
    if (Fields.size() > 13 && !Fields[13].empty())
      Lower[static_cast<char32_t>(std::stoul(Fields[0], nullptr, 16))] =
          static_cast<char32_t>(std::stoul(Fields[13], nullptr, 16));
  }
  ASSERT_GT(Lower.size(), 1000u);
  int Wrong = 0;
  for (char32_t C = 0; C <= 0x10FFFF && Wrong < 10; ++C) {
    auto It = Lower.find(C);
    char32_t Want = It == Lower.end() ? C : It->second;
    if (LowerCase(C) != Want) {
      ++Wrong;
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(C) << " lowers to U+"
                    << static_cast<unsigned>(LowerCase(C)) << ", not U+" << static_cast<unsigned>(Want);
    }
  }
  for (auto [Upper, Low] : Lower)
    if (!IsCased(Upper) || !IsCased(Low)) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(Upper) << " or its lower case is not cased";
      break;
    }
  for (char32_t C : {U'0', U'-', U' ', U'_', U'\u0301', U'\u4E2D'}) EXPECT_FALSE(IsCased(C)) << static_cast<unsigned>(C);
}

struct TSizeCase {
  const char* Text;
  std::size_t Size;
  friend std::ostream& operator<<(std::ostream& Out, const TSizeCase& C) { return Out << testing::PrintToString(C.Text); }
};

class FirstCharacter : public testing::TestWithParam<TSizeCase> {};

TEST_P(FirstCharacter, TakesOneWellFormedSequenceOrOneByte) {
  EXPECT_EQ(FirstCharacterSize(GetParam().Text), GetParam().Size);
}

INSTANTIATE_TEST_SUITE_P(Table, FirstCharacter,
                         testing::Values(TSizeCase{"", 0}, TSizeCase{"A", 1}, TSizeCase{"Ёж", 2},
                                         TSizeCase{"\u20ACx", 3}, TSizeCase{"\U0001D400", 4},
                                         TSizeCase{"\xC0\x80", 1},          // overlong
                                         TSizeCase{"\xED\xA0\x80", 1},      // a surrogate
                                         TSizeCase{"\xF4\x90\x80\x80", 1},  // beyond U+10FFFF
                                         TSizeCase{"\xD0", 1}, TSizeCase{"\xD0x", 1}, TSizeCase{"\x80", 1}));
