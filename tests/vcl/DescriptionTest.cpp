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
        TBroken{"object Form1: TForm1\nend\nend\n", "line 3: expected the end of the description, found 'end'"},
        // Whatever the text holds, the message stays on one printable line.
        TBroken{"object Form1: TForm1\n  \x01\x1b[2J = 1\nend\n",
                "line 2: expected a property name, 'object' or 'end', found #1#27'[2J'"},
        TBroken{"object Form1: TForm1\n  Caption = #\r\nend\r\n",
                "line 2: expected a character code after '#', found the end of the line"},
        TBroken{"object Form1: TForm1\r\n\r\n  Left 219\r\nend\r\n", "line 3: expected '=', found '219'"},
        // A cut that would split a character goes before it.
        TBroken{"object Form1: TForm1\n  Left = 1\nend\nxxxxxxxxxxxxxxxxxxxрисовать\n",
                "line 4: expected the end of the description, found 'xxxxxxxxxxxxxxxxxxx'"}));

TEST(Description, ReadsCrlfLineEndsAsLf) {
  const std::string Lf = "object Form1: TForm1\n  Caption = 'Form1'\n  object Button1: TButton\n    Left = 8\n  end\nend\n";
  std::string Crlf;
  for (char C : Lf) Crlf += C == '\n' ? std::string("\r\n") : std::string(1, C);
  const TDescription A = ParseDescription(Lf), B = ParseDescription(Crlf);
  EXPECT_EQ(B.Properties[0].Value.Text, "Form1");
  ASSERT_EQ(B.Children.size(), 1u);
  EXPECT_EQ(B.Children[0].Line, A.Children[0].Line);
  EXPECT_EQ(B.Children[0].Properties[0].Value.Line, 4);
}

// Objects nested Depth deep, each on a line of its own: line N opens level N.
std::string Nested(int Depth) {
  std::string Text;
  for (int I = 0; I < Depth; ++I) Text += "object A: TButton\n";
  for (int I = 0; I < Depth; ++I) Text += "end\n";
  return Text;
}

TEST(Description, NestsObjectsUpToTheLimit) {
  TDescription D = ParseDescription(Nested(MaxObjectDepth));
  int Depth = 1;
  for (const TDescription* Level = &D; !Level->Children.empty(); Level = &Level->Children[0]) ++Depth;
  EXPECT_EQ(Depth, MaxObjectDepth);
}

TEST(Description, RefusesObjectsNestedDeeperThanTheLimit) {
  const std::string Message =
      "line " + std::to_string(MaxObjectDepth + 1) + ": objects nested more than " + std::to_string(MaxObjectDepth) + " deep";
  for (int Depth : {MaxObjectDepth + 1, 100000}) {
    try {
      ParseDescription(Nested(Depth));
      FAIL() << "parsed " << Depth;
    } catch (const EReadError& E) {
      EXPECT_EQ(E.what(), Message) << Depth;
    }
  }
}

// A code UTF-8 cannot carry (a surrogate, half of a UTF-16 pair) stays one
// character, the replacement, rather than bytes no reader takes.
TEST(Description, ReadsEveryCodeAsOneWellFormedCharacter) {
  const TDescription D = ParseDescription(
      "object Form1: TForm1\n  Caption = #0#127#128#2047#2048#55295#55296#57343#57344#65535#65536#1114111\nend\n");
  EXPECT_EQ(D.Properties[0].Value.Text,
            std::string("\0\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEF\xBF\xBD\xEF\xBF\xBD\xEE\x80\x80"
                        "\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                        32));
}
