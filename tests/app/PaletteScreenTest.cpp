// The desktop's colours on a real X server under openbox, as GNOME's settings
// give them through the settings portal on a private session bus: the first
// frame in the palette asked for, and the error box and the form following a
// change while the box is up. Without a portal, the theme an XSETTINGS
// manager names, followed too.

#include <X11/Xatom.h>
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

// An XSETTINGS manager of the test's own, naming one theme: a property of a
// single string setting, in this machine's byte order.
class TXSettingsManager {
public:
  explicit TXSettingsManager(Display* ADpy) : Dpy(ADpy) {
    Owner = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 1, 1, 0, 0, 0);
    Settings = XInternAtom(Dpy, "_XSETTINGS_SETTINGS", False);
    XSetSelectionOwner(Dpy, XInternAtom(Dpy, "_XSETTINGS_S0", False), Owner, CurrentTime);
  }
  ~TXSettingsManager() { XDestroyWindow(Dpy, Owner); }
  void Theme(const std::string& Name) {
    std::string P;
    auto Card = [&](std::uint32_t V, int Size) { P.append(reinterpret_cast<const char*>(&V), static_cast<std::size_t>(Size)); };
    auto Pad = [&] { P.resize((P.size() + 3) / 4 * 4); };
    const bool Big = [] { const std::uint16_t One = 1; return *reinterpret_cast<const char*>(&One) == 0; }();
    P.push_back(Big ? 1 : 0);
    P.append(3, '\0');
    Card(++Serial, 4);
    Card(1, 4);
    const std::string Key = "Net/ThemeName";
    P.push_back(1);  // a string
    P.push_back(0);
    Card(static_cast<std::uint32_t>(Key.size()), 2);
    P += Key;
    Pad();
    Card(Serial, 4);
    Card(static_cast<std::uint32_t>(Name.size()), 4);
    P += Name;
    Pad();
    XChangeProperty(Dpy, Owner, Settings, Settings, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(P.data()),
                    static_cast<int>(P.size()));
    XSync(Dpy, False);
  }

private:
  Display* Dpy;
  Window Owner;
  Atom Settings;
  std::uint32_t Serial = 0;
};

TEST_F(PaletteOnScreenLive, WithoutAPortalTheXSettingsThemeIsFollowed) {
  TXSettingsManager Manager(Screen->Dpy());
  Manager.Theme("Adwaita-dark");
  SetCurrentPalette(TPaletteKind::Dark);
  // A session bus that is not there: no portal answers.
  const TFormOnScreen F = Open({FAILONCE_PATH}, Caption, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
  EXPECT_TRUE(ShowsNoFigure(F));
  PressButton(F);  // fails into the box
  ASSERT_NE(Screen->WaitForWindow(BoxTitle), 0u);
  Screen->Key(XK_Escape);
  ASSERT_TRUE(WaitUntil([&] { return !Screen->FindWindow(BoxTitle); }));
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  Manager.Theme("HighContrastInverse");
  SetCurrentPalette(TPaletteKind::HighContrastDark);
  EXPECT_TRUE(ShowsNoFigure(F));
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}
