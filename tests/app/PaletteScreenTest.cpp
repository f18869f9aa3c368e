// The desktop's colours on a real X server under openbox, as GNOME's settings
// give them through the settings portal on a private session bus: the first
// frame in the palette asked for, and the error box and the form following a
// change while the box is up.

#include <X11/keysym.h>

#include <algorithm>

#include "Graphics.h"
#include "Palette.h"
#include "ScreenTest.h"
#include "SettingsPortal.h"

namespace {

const std::string Caption = "Fails once", BoxTitle = "Failonce";

class PaletteOnScreen : public TScreenFixture, public testing::WithParamInterface<TPaletteKind> {
protected:
  void SetUp() override { StartScreen(TWindowManager::Openbox); }
  void TearDown() override {
    TScreenFixture::TearDown();
    SetCurrentPalette(TPaletteKind::Light);
  }
  // The program started where the desktop asks for Kind; the expected pixels
  // are looked up in it.
  TFormOnScreen OpenIn(TPaletteKind Kind) {
    Portal = std::make_unique<TSettingsPortal>(TEnvChanges{{"DISPLAY", Screen->DisplayName()}}, Kind);
    SetCurrentPalette(Kind);
    return Open({FAILONCE_PATH}, Caption, Portal->Environment());
  }
  std::unique_ptr<TSettingsPortal> Portal;
};

class PaletteOnScreenLive : public PaletteOnScreen {};

// The box's margins, where neither its sign nor its text is, in the face
// of the current palette.
bool BoxMarginsInFace(const TImage& Box) {
  if (Box.W < 8 || Box.H < 8) return false;
  for (int X = 0; X < Box.W; ++X)
    for (int Y : {0, 1, 2})
      if (Box.At(X, Y) != ScreenRgb(clBtnFace)) return false;
  for (int Y = 0; Y < Box.H; ++Y)
    for (int X : {0, 1, 2})
      if (Box.At(X, Y) != ScreenRgb(clBtnFace)) return false;
  return true;
}

std::string KindName(const testing::TestParamInfo<TPaletteKind>& Info) {
  switch (Info.param) {
    case TPaletteKind::Dark: return "Dark";
    case TPaletteKind::HighContrastLight: return "HighContrastLight";
    case TPaletteKind::HighContrastDark: return "HighContrastDark";
    default: return "Light";
  }
}

}  // namespace

TEST_P(PaletteOnScreen, TheFirstFrameIsInThePaletteTheDesktopAsksFor) {
  const TFormOnScreen F = OpenIn(GetParam());
  // Every pixel outside the button in the face asked for, from the start.
  EXPECT_TRUE(ShowsNoFigure(F));
  PressButton(F);  // fails into the box
  const Window Box = Screen->WaitForWindow(BoxTitle);
  ASSERT_NE(Box, 0u);
  EXPECT_TRUE(WaitUntil([&] { return BoxMarginsInFace(Screen->Capture(Screen->ClientRect(Box))); }));
  Screen->Key(XK_Escape);
  ASSERT_TRUE(WaitUntil([&] { return !Screen->FindWindow(BoxTitle); }));
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

INSTANTIATE_TEST_SUITE_P(Desktop, PaletteOnScreen,
                         testing::Values(TPaletteKind::Dark, TPaletteKind::HighContrastLight,
                                         TPaletteKind::HighContrastDark),
                         KindName);

TEST_F(PaletteOnScreenLive, TheErrorBoxAndTheFormFollowAChangeWhileRunning) {
  const TFormOnScreen F = OpenIn(TPaletteKind::Light);
  PressButton(F);
  const Window Box = Screen->WaitForWindow(BoxTitle);
  ASSERT_NE(Box, 0u);
  Portal->Ask(TPaletteKind::HighContrastDark);
  SetCurrentPalette(TPaletteKind::HighContrastDark);
  // The box's face, its button and its text in the contrast theme: black and
  // white, with the sign's red.
  EXPECT_TRUE(WaitUntil([&] {
    const TImage Shot = Screen->Capture(Screen->ClientRect(Box));
    return BoxMarginsInFace(Shot) && std::ranges::count(Shot.Rgb, 0xF0F0F0u) == 0 &&
           std::ranges::count(Shot.Rgb, 0xFFFFFFu) > 50;
  }));
  Screen->Key(XK_Escape);
  ASSERT_TRUE(WaitUntil([&] { return !Screen->FindWindow(BoxTitle); }));
  EXPECT_TRUE(ShowsNoFigure(F));
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  // Back to light, live: the figure goes with the dark face.
  Portal->Ask(TPaletteKind::Light);
  SetCurrentPalette(TPaletteKind::Light);
  EXPECT_TRUE(ShowsNoFigure(F));
}
