#include "Icon.h"

#include <gtest/gtest.h>

#include "Classes.h"

TEST(Icon, ReadsPaletteAndRowsIntoArgb) {
  const TIcon Icon = ParseIcon("3 2\n. none\nr FF0000\ng 008000\n\nr.g\n.gr\n");
  EXPECT_EQ(Icon.Width, 3);
  EXPECT_EQ(Icon.Height, 2);
  EXPECT_EQ(Icon.Argb, (std::vector<std::uint32_t>{0xFFFF0000, 0, 0xFF008000, 0, 0xFF008000, 0xFFFF0000}));
}

struct TBrokenIcon {
  const char* Text;
  const char* Message;
  friend std::ostream& operator<<(std::ostream& Out, const TBrokenIcon& B) { return Out << B.Message; }
};

class BrokenIcon : public testing::TestWithParam<TBrokenIcon> {};

TEST_P(BrokenIcon, NamesTheLineAtFault) {
  try {
    ParseIcon(GetParam().Text);
    FAIL() << "parsed";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenIcon,
    testing::Values(TBrokenIcon{"", "icon line 1: expected the width and height"},
                    TBrokenIcon{"0 2\n", "icon line 1: expected the width and height, from 1 to 256"},
                    TBrokenIcon{"2 1\nr red\n\nrr\n", "icon line 2: expected RRGGBB or none, found 'red'"},
                    TBrokenIcon{"2 1\nr\n\nrr\n", "icon line 2: expected a character, a space and a colour"},
                    TBrokenIcon{"2 1\nr FF0000\n\nrx\n", "icon line 4: 'x' is not in the palette"},
                    TBrokenIcon{"2 2\nr FF0000\n\nrr\nr\n", "icon line 5: expected a row of 2 characters"},
                    TBrokenIcon{"2 2\nr FF0000\n\nrr\n",
                                "icon line 5: expected a row of 2 characters, found the end of the text"},
                    // The end of the text is on the last line, or on the next when a line end comes last.
                    TBrokenIcon{"2 2", "icon line 1: expected a palette entry or a blank line, found the end of the text"},
                    TBrokenIcon{"2 2\n", "icon line 2: expected a palette entry or a blank line, found the end of the text"},
                    TBrokenIcon{"2 1\nr FF0000\n\n", "icon line 4: expected a row of 2 characters, found the end of the text"},
                    // Nothing but blanks after the width and height, nor after the rows.
                    TBrokenIcon{"2 1 junk\nr FF0000\n\nrr\n",
                                "icon line 1: expected the end of the line after the width and height, found 'junk'"},
                    TBrokenIcon{"2 1x\nr FF0000\n\nrr\n",
                                "icon line 1: expected the end of the line after the width and height, found 'x'"},
                    TBrokenIcon{"2 1\nr FF0000\n\nrr\nrr\n", "icon line 5: expected the end of the icon after the last row, found 'rr'"},
                    // CRLF: the real line, and no raw control character in the message.
                    TBrokenIcon{"2 1\r\nr FF0000\r\n\r\nrx\r\n", "icon line 4: 'x' is not in the palette"},
                    TBrokenIcon{"2 1\r\nr red\r\n\r\nrr\r\n", "icon line 2: expected RRGGBB or none, found 'red'"},
                    TBrokenIcon{"2 1\nr FF0000\n\nr\t\n", "icon line 4: #9 is not in the palette"},
                    TBrokenIcon{"2 1\nr FF0000\r\r\n\nrr\n", "icon line 2: expected RRGGBB or none, found 'FF0000'#13"}));

TEST(Icon, ReadsCrlfLineEndsAndTrailingBlankLinesAsLf) {
  const TIcon Lf = ParseIcon("3 2\n. none\nr FF0000\n\nr.r\n.r.\n");
  const TIcon Crlf = ParseIcon("3 2 \r\n. none\r\nr FF0000\r\n\r\nr.r\r\n.r.\r\n\r\n  \n");
  EXPECT_EQ(Crlf.Width, 3);
  EXPECT_EQ(Crlf.Height, 2);
  EXPECT_EQ(Crlf.Argb, Lf.Argb);
}
