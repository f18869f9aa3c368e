#include "Reader.h"

#include <gtest/gtest.h>

#include "Form.h"
#include "StdCtrls.h"
#include "WindowSystem.h"

namespace {

// A component of another class, to put where a field wants a button.
class TGadget : public TComponent {
public:
  explicit TGadget(TComponent* Owner) : TComponent(Owner, "TGadget") {}
};
const TRegisteredClass<TGadget> Registered("TGadget");

// A control that holds controls, as only a form does in the layer itself.
class TProbeBox : public TControl {
public:
  explicit TProbeBox(TComponent* Owner) : TControl(Owner, "TProbeBox") {}
  bool AcceptsControls() const override { return true; }

protected:
  std::unique_ptr<TWindowDriver> CreateDriver() override { return nullptr; }
};
const TRegisteredClass<TProbeBox> RegisteredBox("TProbeBox");

class TProbeForm : public TForm {
public:
  TButton* Button1 = nullptr;
  std::vector<TObject*> Senders;

  explicit TProbeForm(TComponent* Owner) : TForm(Owner, "TProbeForm") {
    Published("Button1", Button1);
    Published("Button1Click", &TProbeForm::Button1Click);
  }
  void Button1Click(TObject* Sender) { Senders.push_back(Sender); }
};

void Read(TForm& Form, const std::string& Text) { ReadComponent(Form, ParseDescription(Text)); }

}  // namespace

TEST(Reader, SetsPropertiesCreatesChildrenFillsFieldsAndBindsHandlers) {
  TProbeForm Form(nullptr);
  Read(Form,
       "object Probe: TProbeForm\n"
       "  Left = 219\n  Top = 130\n  Width = 456\n  Height = 426\n"
       "  Caption = 'Form1'\n  Color = clBtnFace\n"
       "  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n  Font.Height = -11\n"
       "  Font.Name = 'MS Sans Serif'\n  Font.Style = [fsBold]\n"
       "  OldCreateOrder = True\n  PixelsPerInch = 120\n  TextHeight = 16\n"
       "  object Button1: TButton\n"
       "    Left = 8\n    Top = 9\n    Width = 75\n    Height = 25\n"
       "    Caption = 'рисовать'\n    TabOrder = 0\n    OnClick = Button1Click\n"
       "  end\n"
       "end\n");
  EXPECT_EQ(Form.Name, "Probe");
  EXPECT_EQ(std::tie(Form.Left, Form.Top, Form.Width, Form.Height), std::make_tuple(219, 130, 456, 426));
  EXPECT_EQ(Form.Caption, "Form1");
  EXPECT_EQ(Form.Color, clBtnFace);
  EXPECT_EQ(Form.Font().Name, "MS Sans Serif");
  EXPECT_EQ(Form.Font().Height, -11);
  EXPECT_EQ(Form.Font().Color, clWindowText);
  EXPECT_EQ(Form.Font().Style, unsigned{fsBold});
  EXPECT_TRUE(Form.OldCreateOrder);
  EXPECT_EQ(Form.PixelsPerInch, 120);
  EXPECT_EQ(Form.TextHeight, 16);

  ASSERT_NE(Form.Button1, nullptr);
  EXPECT_EQ(Form.Button1->Name, "Button1");
  EXPECT_EQ(Form.Button1->Owner(), &Form);
  EXPECT_EQ(Form.Button1->Parent(), &Form);
  EXPECT_EQ(std::tie(Form.Button1->Left, Form.Button1->Top), std::make_tuple(8, 9));
  EXPECT_EQ(Form.Button1->Caption, "рисовать");
  EXPECT_EQ(Form.Button1->TabOrder, 0);
  // The button draws with its form's font.
  EXPECT_EQ(&Form.Button1->Font(), &Form.Font());

  Form.Button1->Click();
  Form.Button1->Click();
  EXPECT_EQ(Form.Senders, (std::vector<TObject*>{Form.Button1, Form.Button1}));
}

TEST(Reader, AButtonWithoutAHandlerClicksQuietly) {
  TProbeForm Form(nullptr);
  Read(Form, "object Probe: TProbeForm\n  object Button1: TButton\n  end\nend\n");
  ASSERT_NE(Form.Button1, nullptr);
  EXPECT_NO_THROW(Form.Button1->Click());
  EXPECT_TRUE(Form.Senders.empty());
}

struct TBroken {
  const char* Body;  // between the form's first and last line
  const char* Message;
  friend std::ostream& operator<<(std::ostream& Out, const TBroken& B) { return Out << B.Message; }
};

class BrokenForm : public testing::TestWithParam<TBroken> {};

TEST_P(BrokenForm, NamesTheFaultAndItsLine) {
  TProbeForm Form(nullptr);
  try {
    Read(Form, std::string("object Probe: TProbeForm\n") + GetParam().Body + "end\n");
    FAIL() << "read";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenForm,
    testing::Values(
        TBroken{"  Wdth = 456\n", "line 2: TProbeForm has no property Wdth"},
        TBroken{"  Width = '456'\n", "line 2: Width: expected an integer, found the string '456'"},
        TBroken{"  Caption = Form1\n", "line 2: Caption: expected a string, found 'Form1'"},
        TBroken{"  Color = clPurple\n", "line 2: Color: unknown colour clPurple"},
        TBroken{"  Font.Style = [fsWide]\n", "line 2: Font.Style: unknown font style fsWide"},
        TBroken{"  Font.Charset = KLINGON_CHARSET\n", "line 2: Font.Charset: unknown character set KLINGON_CHARSET"},
        TBroken{"  OldCreateOrder = 0\n", "line 2: OldCreateOrder: expected True or False, found the integer 0"},
        TBroken{"\n  object Label1: TLabel\n  end\n", "line 3: unknown class TLabel"},
        TBroken{"  object Button1: TGadget\n  end\n", "line 2: Button1 is of the wrong class for its field"},
        TBroken{"  object Button1: TButton\n    OnClick = Button2Click\n  end\n",
                "line 3: no handler named Button2Click in TProbeForm"},
        TBroken{"  object Button1: TButton\n    OnClick = 'Button1Click'\n  end\n",
                "line 3: expected a name, found the string 'Button1Click'"},
        TBroken{"  object Button1: TButton\n    OnPaint = Button1Click\n  end\n",
                "line 3: TButton has no property OnPaint"},
        TBroken{"  object Button1: TButton\n    object Button2: TButton\n    end\n  end\n",
                "line 3: Button2 cannot be placed inside Button1, a TButton, which holds no controls"}));

TEST(Reader, RejectsADescriptionOfAnotherClass) {
  TProbeForm Form(nullptr);
  try {
    Read(Form, "object Form1: TForm1\nend\n");
    FAIL() << "read";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), "line 1: expected an object of class TProbeForm, found TForm1");
  }
}

TEST(Reader, AFormWithoutAStoredDescriptionSaysWhichItLacks) {
  TProbeForm Form(nullptr);
  try {
    Form.ReadDescription();
    FAIL() << "read";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), "no stored description TPROBEFORM");
  }
}

namespace {
// Boxes nested Depth deep below the form, built by hand as the parser never would.
TDescription NestedBoxes(int Depth) {
  TDescription Root{"Probe", "TProbeForm", 1, {}, {}};
  TDescription* Level = &Root;
  for (int Line = 2; Line <= Depth; ++Line) {
    std::string Name = "B";  // appended, not "B" + ...: GCC 12 warns falsely of overlap there at -O3
    Name += std::to_string(Line);
    Level->Children.push_back(TDescription{Name, "TProbeBox", Line, {}, {}});
    Level = &Level->Children.back();
  }
  return Root;
}
}  // namespace

TEST(Reader, NestsControlsUpToTheLimitAndRefusesDeeper) {
  {
    TProbeForm Form(nullptr);
    ReadComponent(Form, NestedBoxes(MaxObjectDepth));
    ASSERT_EQ(Form.Components().size(), static_cast<size_t>(MaxObjectDepth - 1));
    int Depth = 1;
    for (const TControl* C = dynamic_cast<TControl*>(Form.Components().back()); C != &Form; C = C->Parent()) ++Depth;
    EXPECT_EQ(Depth, MaxObjectDepth);
  }
  TProbeForm Form(nullptr);
  try {
    ReadComponent(Form, NestedBoxes(MaxObjectDepth + 1));
    FAIL() << "read";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.what(), "line " + std::to_string(MaxObjectDepth + 1) + ": objects nested more than " +
                            std::to_string(MaxObjectDepth) + " deep");
  }
}

TEST(Reader, KeepsEveryMessageOnOnePrintableLine) {
  TProbeForm Form(nullptr);
  try {
    Read(Form, "object Probe: TProbeForm\n  Width = 'a'#13#10'b'''\nend\n");
    FAIL() << "read";
  } catch (const EReadError& E) {
    EXPECT_STREQ(E.what(), "line 2: Width: expected an integer, found the string 'a'#13#10'b'''");
  }
}
