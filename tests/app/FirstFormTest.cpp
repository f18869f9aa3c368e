// The page's first form as the build tool makes it from a form's description:
// read by the layer's own reader, so escapes, indentation and line ends are
// whatever the reader takes, and the form's text cannot break out of the page.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Every key of the first form's template, in one line.
constexpr const char* Keys =
    "@LEFT@ @TOP@ @WIDTH@ @HEIGHT@ @NARROW@ @SHORT@ @FONT@ [@FAMILY@] [@CAPTION@] "
    "@BUTTON_LEFT@ @BUTTON_TOP@ @BUTTON_WIDTH@ @BUTTON_HEIGHT@ [@BUTTON_CAPTION@]";

class FirstForm : public testing::Test {
protected:
  void SetUp() override {
    char Template[] = "/tmp/first-form-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
  }
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }

  void Put(const std::string& Name, const std::string& Text) const {
    std::ofstream(Dir + "/" + Name, std::ios::binary) << Text;
  }
  std::string Get(const std::string& Name) const {
    std::ifstream In(Dir + "/" + Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  }

  // The tool's exit status for the form, with FormTemplate as the first form's
  // template; the index it wrote is Get("index.html"), what it said Get("said").
  int Make(const std::string& Form, const std::string& FormTemplate) const {
    Put("main.form", Form);
    Put("index.in.html", "<@TITLE@>|@FIRST_FORM@");
    const std::string In = "'" + Dir + "/";
    const std::string Command = std::string("'") + MAKE_FIRST_FORM + "' " + In + "main.form' '" + FormTemplate + "' " +
                                In + "index.in.html' " + In + "index.html' 2>" + In + "said'";
    return std::system(Command.c_str());
  }

  std::string Dir;
};

struct TCase {
  const char* Name;
  const char* Form;
  const char* Index;
};

// Properties anywhere in the line, escapes joined with quoted pieces, other
// controls after the first and objects inside it, CRLF: only the reader's
// rules count.
const TCase Cases[] = {
    {"escapes_and_indentation",
     "object Form1: TForm1\n"
     "Left = 1\n"
     "\tTop = 2\n"
     "        Width = 300\n"
     "  Height = 200\n"
     "     Caption = 'Form'#49\n"
     "  Font.Height = -16\n"
     "  Font.Name = 'It''s <Sans>'\n"
     "  object Panel: TButton\n"
     "      Left = 5\n"
     "  Top = 6\n"
     "  Width = 70\n"
     "      Height = 20\n"
     "  Caption = #1088#1080#1089'ovat'#38'<b>'\n"
     "  object Inner: TButton\n"
     "    Left = 99\n"
     "    Caption = 'not this'\n"
     "  end\n"
     "  end\n"
     "  object Button2: TButton\n"
     "    Caption = 'second'\n"
     "  end\n"
     "end\n",
     "<Form1>|1 2 300 200 299.98 199.98 16 [It\\&#39;s &lt;Sans&gt;] [Form1] 5 6 70 20 [рисovat&amp;&lt;b&gt;]"},
    {"crlf_cell_height_and_keys_in_text",
     "object Form1: TForm1\r\n  Left = -3\r\n  Top = $10\r\n  Width = 100\r\n  Height = 50\r\n"
     "  Caption = '@TITLE@ & @FONT@'\r\n  Font.Height = 16\r\n  Font.Name = 'a\\b'\r\n"
     "  object B: TButton\r\n    Left = 0\r\n    Top = 0\r\n    Width = 1\r\n    Height = 1\r\n"
     "    Caption = '\"@FIRST_FORM@\"'\r\n  end\r\nend\r\n",
     "<&#64;TITLE&#64; &amp; &#64;FONT&#64;>|-3 16 100 50 99.98 49.98 12 [a\\\\b] "
     "[&#64;TITLE&#64; &amp; &#64;FONT&#64;] 0 0 1 1 [&quot;&#64;FIRST_FORM&#64;&quot;]"},
};

TEST_F(FirstForm, TakesWhatTheReaderReadsWhateverTheLayoutOfTheText) {
  Put("keys.html", Keys);
  for (const TCase& C : Cases) {
    EXPECT_EQ(Make(C.Form, Dir + "/keys.html"), 0) << C.Name << ": " << Get("said");
    EXPECT_EQ(Get("index.html"), C.Index) << C.Name;
  }
}

TEST_F(FirstForm, FillsThePagesTemplateFromTheProgramsForm) {
  std::ifstream In(UNIT1_FORM, std::ios::binary);
  const std::string Form{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  ASSERT_EQ(Make(Form, FIRST_FORM_HTML), 0) << Get("said");
  const std::string Index = Get("index.html");
  for (const char* Part : {"<Form1>|", "left: 219px; top: 130px; width: 456px; height: 426px",
                           "font: 11px 'MS Sans Serif', sans-serif", "(max-width: 455.98px), (max-height: 425.98px)",
                           ">Form1</div>", "left: 8px; top: 8px; width: 75px; height: 25px\">рисовать</button>"})
    EXPECT_NE(Index.find(Part), std::string::npos) << Part << " not in\n" << Index;
  for (std::size_t At = Index.find('@'); At != std::string::npos; At = Index.find('@', At + 1))
    EXPECT_EQ(Index.compare(At, 6, "@media"), 0) << "a key left at " << Index.substr(At, 20);
}

TEST_F(FirstForm, FailsSayingWhatIsWrongAndWritesNoPage) {
  const struct {
    const char* Form;
    const char* Said;
  } Broken[] = {
      {"object Form1: TForm1\n  Caption = #\nend\n", "line 2: expected a character code after '#'"},
      {"object Form1: TForm1\n  Left = 1\nend\n", "Form1 has no"},
      {"object Form1: TForm1\n  Left = 1\n  Top = 1\n  Width = 1\n  Height = 1\n  Caption = 'x'\nend\n",
       "no control"},
      {"object Form1: TForm1\n  Caption = 'x'\n  Width = 1\n  Height = 1\n  Left = 'one'\n"
       "  object B: TButton\n  end\nend\n",
       "expected an integer"},
  };
  Put("keys.html", Keys);
  for (const auto& B : Broken) {
    std::remove((Dir + "/index.html").c_str());
    EXPECT_NE(Make(B.Form, Dir + "/keys.html"), 0) << B.Form;
    EXPECT_NE(Get("said").find(B.Said), std::string::npos) << Get("said");
    EXPECT_EQ(Get("index.html"), "") << B.Form;
  }
}

}  // namespace
