// The error box where the window system has none: laid out from the font,
// closed by its OK button or its keys, over a loop that goes on.

#include "Application.h"
#include "ErrorBox.h"

#include <gtest/gtest.h>

#include "HeadlessSession.h"

namespace {

constexpr TColor StopRed = 0x0000C0;

int RedPixels(THeadlessForm& W) {
  int N = 0;
  for (int Y = 0; Y < W.ClientHeight(); ++Y)
    for (int X = 0; X < W.ClientWidth(); ++X) N += W.GetPixel(X, Y) == StopRed;
  return N;
}

}  // namespace

TEST(ErrorBox, IsLaidOutFromTheFontAndShowsTheSignAndEveryLine) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  const std::string Message = "Error creating window device context\nand a second line";
  bool Seen = false;
  S.Post([&] {
    TForm* Box = S.ShownForm(Application.Title);
    ASSERT_NE(Box, nullptr);
    auto& E = dynamic_cast<TErrorBox&>(*Box);
    const int Advance = THeadlessWindowSystem::Advance(E.Font()), Line = E.LineHeight();
    EXPECT_EQ(Line, 13);
    EXPECT_EQ(E.TextLeft(), 56);
    EXPECT_EQ(E.Width, 56 + 36 * Advance + 12);  // the longer line decides
    EXPECT_EQ(E.Height, 12 + 32 + 12 + E.OK().Height + 12);
    EXPECT_EQ(E.OK().Left, (E.Width - E.OK().Width) / 2);
    EXPECT_EQ(E.OK().Top + E.OK().Height, E.Height - 12);
    EXPECT_TRUE(E.OK().Cancel);
    EXPECT_EQ(E.BorderStyle, TFormBorderStyle::bsDialog);

    THeadlessForm& W = *S.WindowOf(E);
    // A disc of 32 across has about 800 pixels; the cross takes some of them.
    EXPECT_GT(RedPixels(W), 600);
    std::vector<std::string> Texts;
    for (const THeadlessText& T : W.Texts)
      if (T.X == E.TextLeft()) Texts.push_back(T.Text);
    EXPECT_EQ(Texts, (std::vector<std::string>{"Error creating window device context", "and a second line"}));
    Seen = true;
    Application.DispatchInput(E, {TInputKind::KeyDown, 0, 0, TKey::Enter});
  });
  Application.ShowException(Exception(Message));
  EXPECT_TRUE(Seen);
  EXPECT_EQ(S.ShownForm(Application.Title), nullptr);
}

struct TCloser {
  const char* Name;
  std::vector<TInputEvent> Events;  // OK sits centred at the bottom; (0, 0) is its top-left
};

class ErrorBoxCloses : public testing::TestWithParam<TCloser> {};

TEST_P(ErrorBoxCloses, AndTheProgramGoesOn) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  F.OnOK = [] { throw Exception("once"); };
  S.PostInput(F, {TInputKind::KeyDown, 0, 0, TKey::Enter});
  S.Post([&] {
    TForm* Box = S.ShownForm(Application.Title);
    ASSERT_NE(Box, nullptr);
    auto& E = dynamic_cast<TErrorBox&>(*Box);
    for (TInputEvent Ev : GetParam().Events) {
      Ev.X += E.OK().Left + 5;
      Ev.Y += E.OK().Top + 5;
      Application.DispatchInput(E, Ev);
    }
  });
  S.PostInput(F, {TInputKind::KeyDown, 0, 0, TKey::Escape});
  // The box comes up inside the handler and takes the next event; then the loop goes on.
  Application.HandleMessage();
  EXPECT_EQ(S.ShownForm(Application.Title), nullptr);
  Application.HandleMessage();
  EXPECT_EQ(F.QuitClicks, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxCloses,
    testing::Values(TCloser{"Enter", {{TInputKind::KeyDown, 0, 0, TKey::Enter}}},
                    TCloser{"Escape", {{TInputKind::KeyDown, 0, 0, TKey::Escape}}},
                    TCloser{"Space", {{TInputKind::KeyDown, 0, 0, TKey::Space}, {TInputKind::KeyUp, 0, 0, TKey::Space}}},
                    TCloser{"Click", {{TInputKind::PointerDown}, {TInputKind::PointerUp}}}),
    [](const testing::TestParamInfo<TCloser>& Info) { return std::string(Info.param.Name); });
