#include "Description.h"

#include <gtest/gtest.h>

TEST(Description, ParsesObjectsPropertiesAndEveryKindOfValue) {
  const TDescription D = ParseDescription(
      "object Form1: TForm1\n"
      "  Left = 219\n"
      "  Top = -5\n"
      "  Color = $00FF00\n"
      "  Caption = 'It''s'#32'a '#1088'x'\n"
      "  Font.Name = 'MS Sans Serif'\n"
      "  Font.Style = [fsBold, fsItalic]\n"
      "  Empty = []\n"
      "  OldCreateOrder = False\n"
      "  object Button1: TButton\n"
      "    Caption = 'рисовать'\n"
      "    OnClick = Button1Click\n"
      "  end\n"
      "end\n");
  EXPECT_EQ(D.Name, "Form1");
  EXPECT_EQ(D.ClassName, "TForm1");
  ASSERT_EQ(D.Properties.size(), 8u);
  EXPECT_EQ(D.Properties[0].Value.Integer, 219);
  EXPECT_EQ(D.Properties[1].Value.Integer, -5);
  EXPECT_EQ(D.Properties[2].Value.Integer, 0x00FF00);
  EXPECT_EQ(D.Properties[3].Value.Text, "It's a \xD1\x80x");
  EXPECT_EQ(D.Properties[4].Name, "Font.Name");
  EXPECT_EQ(D.Properties[5].Value.Members, (std::vector<std::string>{"fsBold", "fsItalic"}));
  EXPECT_TRUE(D.Properties[6].Value.Members.empty());
  EXPECT_EQ(D.Properties[7].Value.Kind, TValue::TKind::Identifier);
  EXPECT_EQ(D.Properties[7].Value.Line, 9);
  ASSERT_EQ(D.Children.size(), 1u);
  EXPECT_EQ(D.Children[0].Line, 10);
  EXPECT_EQ(D.Children[0].Properties[0].Value.Text, "рисовать");
  EXPECT_EQ(D.Children[0].Properties[1].Value.Text, "Button1Click");
}

struct TBroken {
  const char* Text;
  const char* Message;
  friend std::ostream& operator<<(std::ostream& Out, const TBroken& B) { return Out << B.Message; }
};

class BrokenDescription : public testing::TestWithParam<TBroken> {};

TEST_P(BrokenDescription, SaysWhatWasExpectedAndOnWhichLine) {
  try {
    ParseDescription(GetParam().Text);
    FAIL() << "parsed";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenDescription,
    testing::Values(
        TBroken{"", "line 1: expected 'object', found the end of the text"},
        TBroken{"objekt Form1: TForm1\nend\n", "line 1: expected 'object', found 'objekt'"},
        TBroken{"object Form1 TForm1\nend\n", "line 1: expected ':', found 'TForm1'"},
        TBroken{"object Form1: TForm1\n  Left 219\nend\n", "line 2: expected '=', found '219'"},
        TBroken{"object Form1: TForm1\n  Left =\nend\n", "line 3: expected a value, found 'end'"},
        TBroken{"object Form1: TForm1\n\n  Caption = 'Form1\nend\n",
                "line 3: expected a closing quote, found the end of the line"},
        TBroken{"object Form1: TForm1\n  Font.Style = [fsBold\nend\n", "line 3: expected ']', found 'end'"},
        TBroken{"object Form1: TForm1\n  Left = 99999999999\nend\n",
                "line 2: expected an integer of at most 32 bits, found a longer number"},
        TBroken{"object Form1: TForm1\n  Caption = #\nend\n",
                "line 2: expected a character code after '#', found the end of the line"},
        TBroken{"object Form1: TForm1\n  Caption = #x\nend\n",
                "line 2: expected a character code after '#', found 'x'"},
        TBroken{"object Form1: TForm1\n  Left = 1\n", "line 3: expected 'end', found the end of the text"},
        TBroken{"object Form1: TForm1\n  = 1\nend\n",
                "line 2: expected a property name, 'object' or 'end', found '='"},
        TBroken{"object Form1: TForm1\nend\nend\n", "line 3: expected the end of the description, found 'end'"}));
