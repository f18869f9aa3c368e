// The main window as its stored description makes it, without a display.
#include "Unit1.h"

#include <gtest/gtest.h>

TEST(Unit1, TheStoredDescriptionBuildsTheWindowAndBindsTheButton) {
  TForm1 Form(nullptr);
  Form.ReadDescription();

  EXPECT_EQ(Form.Name, "Form1");
  EXPECT_EQ(std::tie(Form.Left, Form.Top, Form.Width, Form.Height), std::make_tuple(219, 130, 456, 426));
  EXPECT_EQ(Form.Caption, "Form1");
  EXPECT_EQ(Form.Color, clBtnFace);
  EXPECT_EQ(Form.Font().Name, "MS Sans Serif");
  EXPECT_EQ(Form.Font().Height, -11);
  EXPECT_EQ(Form.Font().Color, clWindowText);
  EXPECT_EQ(Form.Font().Style, 0u);
  EXPECT_EQ(Form.PixelsPerInch, 96);
  EXPECT_EQ(Form.TextHeight, 13);

  ASSERT_NE(Form.Button1, nullptr);
  EXPECT_EQ(Form.Button1->Parent(), &Form);
  EXPECT_EQ(std::tie(Form.Button1->Left, Form.Button1->Top, Form.Button1->Width, Form.Button1->Height),
            std::make_tuple(8, 8, 75, 25));
  EXPECT_EQ(Form.Button1->Caption, "\u0440\u0438\u0441\u043e\u0432\u0430\u0442\u044c");
  EXPECT_EQ(Form.Button1->TabOrder, 0);

  // The press reaches Button1Click, which plots onto the form's canvas; with
  // no window to draw on, the canvas says so.
  try {
    Form.Button1->Click();
    FAIL() << "drew without a window";
  } catch (const EOutOfResources& E) {
    EXPECT_STREQ(E.what(), "Error creating window device context");
  }
}
