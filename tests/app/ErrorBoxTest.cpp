// An exception escaping a handler: the error box over the form, titled with
// the application's title, closed by each of its keys or its button, and the
// program going on afterwards.

#include <X11/keysym.h>

#include <algorithm>

#include "ScreenTest.h"

namespace {

const std::string Title = "Failonce";  // from the file name FailOnce.test
const std::string Caption = "Fails once";

enum class TClose { Enter, Space, Escape, ClickOk };
std::string ToString(TClose C) {
  switch (C) {
    case TClose::Enter: return "Enter";
    case TClose::Space: return "Space";
    case TClose::Escape: return "Escape";
    case TClose::ClickOk: return "ClickOk";
  }
  return "";
}
void PrintTo(TClose C, std::ostream* Out) { *Out << ToString(C); }

bool Dark(std::uint32_t Rgb) { return (Rgb >> 16) < 0x60 && ((Rgb >> 8) & 0xFF) < 0x60 && (Rgb & 0xFF) < 0x60; }
bool Red(std::uint32_t Rgb) { return (Rgb >> 16) > 0xA0 && ((Rgb >> 8) & 0xFF) < 0x40 && (Rgb & 0xFF) < 0x40; }

class ErrorBoxFixture : public TScreenFixture {
protected:
  TFormOnScreen OpenFailOnce() { return Open({FAILONCE_PATH}, Caption); }

  // The box's window, once it stands with its button painted.
  Window WaitForBox(TRect& Ok) {
    Window Box = Screen->WaitForWindow(Title);
    if (!Box) return 0;
    bool Painted = WaitUntil([&] {
      std::vector<Window> Kids = Screen->Children(Box);
      XWindowAttributes A;
      if (Kids.size() != 1 || !XGetWindowAttributes(Screen->Dpy(), Kids[0], &A)) return false;
      Ok = {A.x, A.y, A.width, A.height};
      TRect R = Screen->ClientRect(Box);
      return Screen->Capture({R.X + Ok.X + 1, R.Y + Ok.Y, 1, 1}).At(0, 0) == 0xFFFFFF;
    });
    return Painted ? Box : 0;
  }

  bool BoxGone() {
    Window Box = Screen->FindWindow(Title);
    return !Box || !Screen->Viewable(Box);
  }

  void ClickOk(Window Box, const TRect& Ok) {
    TRect R = Screen->ClientRect(Box);
    Screen->Click(R.X + Ok.X + Ok.W / 2, R.Y + Ok.Y + Ok.H / 2);
  }
};

class ErrorBox : public ErrorBoxFixture, public testing::WithParamInterface<std::tuple<TWindowManager, TClose>> {
protected:
  void SetUp() override { StartScreen(std::get<0>(GetParam())); }
};

TEST_P(ErrorBox, ShowsTheMessageUntilClosedAndTheProgramGoesOn) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();
  EXPECT_EQ(Screen->Utf8Property(Box, "_NET_WM_NAME"), Title);
  EXPECT_EQ(Screen->TransientFor(Box), F.Client);
  std::vector<std::string> Type = Screen->AtomProperty(Box, "_NET_WM_WINDOW_TYPE");
  EXPECT_EQ(Type, std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});

  // A red stop sign at the left, and the message beside it: the box is made
  // to fit the message, so its text runs up to the right margin.
  const TRect R = Screen->ClientRect(Box);
  int Left = R.W, Right = -1, RedCount = 0;
  ASSERT_TRUE(WaitUntil([&] {
    TImage Image = Screen->Capture(R);
    Left = R.W, Right = -1, RedCount = 0;
    for (int Y = 0; Y < Ok.Y; ++Y)
      for (int X = 0; X < R.W; ++X) {
        if (X < 48 && Red(Image.At(X, Y))) ++RedCount;
        if (X >= 48 && Dark(Image.At(X, Y))) {
          Left = std::min(Left, X);
          Right = std::max(Right, X);
        }
      }
    return RedCount > 300 && Right > Left;
  })) << "red pixels " << RedCount << ", text from x " << Left << " to " << Right;
  EXPECT_LE(Left, 60) << "the message starts right of the sign";
  EXPECT_GE(Right, R.W - 12 - 6) << "the message runs to the right margin of a box " << R.W << " wide";
  EXPECT_LT(Right, R.W - 6) << "the message fits in a box " << R.W << " wide";

  switch (std::get<1>(GetParam())) {
    case TClose::Enter:
      ASSERT_TRUE(Focused(Box));
      Screen->Key(XK_Return);
      break;
    case TClose::Space:
      ASSERT_TRUE(Focused(Box));
      Screen->Key(XK_space);
      break;
    case TClose::Escape:
      ASSERT_TRUE(Focused(Box));
      Screen->Key(XK_Escape);
      break;
    case TClose::ClickOk:
      ClickOk(Box, Ok);
      break;
  }
  ASSERT_TRUE(WaitUntil([&] { return BoxGone(); })) << "the box is still up";

  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_TRUE(F.Process->Running());
  EXPECT_EQ(F.Process->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Screen, ErrorBox,
                         testing::Combine(testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                                          testing::Values(TClose::Enter, TClose::Space, TClose::Escape,
                                                          TClose::ClickOk)),
                         [](const auto& Info) {
                           return ToString(std::get<0>(Info.param)) + "_" + ToString(std::get<1>(Info.param));
                         });

class ErrorBoxModal : public ErrorBoxFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
};

TEST_P(ErrorBoxModal, FormTakesNoPressWhileTheBoxIsUp) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();

  PressButton(F);  // would plot, were it taken
  ClickOk(Box, Ok);
  // Handled in order: with the box gone, the press before it was handled too.
  ASSERT_TRUE(WaitUntil([&] { return BoxGone(); })) << "the box is still up";
  EXPECT_TRUE(ShowsNoFigure(F));

  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

TEST_P(ErrorBoxModal, KeysReachTheBoxWhileTheFormHasTheFocus) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();

  // A window manager may let the user focus the form under the box.
  Screen->GiveFocus(F.Client);
  ASSERT_TRUE(Focused(F.Client));
  Screen->Key(XK_Escape);
  ASSERT_TRUE(WaitUntil([&] { return BoxGone(); })) << "the box is still up";
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

INSTANTIATE_TEST_SUITE_P(Screen, ErrorBoxModal, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

// The box is laid out for its inside; a frame around it must not eat into it.
class ErrorBoxLayout : public ErrorBoxFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
};

TEST_P(ErrorBoxLayout, ShowsItsWholeButtonCentredAboveTheBottomMargin) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();
  const TRect R = Screen->ClientRect(Box);
  const int LeftGap = Ok.X, RightGap = R.W - Ok.X - Ok.W, BottomGap = R.H - Ok.Y - Ok.H;
  EXPECT_LE(std::abs(LeftGap - RightGap), 1) << "OK " << ToString(Ok) << " in a box " << ToString(R);
  EXPECT_GE(BottomGap, 4) << "OK " << ToString(Ok) << " in a box " << ToString(R);
}

INSTANTIATE_TEST_SUITE_P(Screen, ErrorBoxLayout, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

}  // namespace
