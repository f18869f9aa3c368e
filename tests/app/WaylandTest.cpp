// The program native on Wayland, under a private weston: headless with no X
// display anywhere, and on weston's X11 backend for a seat that real pointer
// and key events drive. What it shows, at scale 1 and 2, what a press leaves,
// how it ends, and which window system it picks.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>

#include "FontConfigFile.h"
#include "Graphics.h"
#include "Weston.h"

namespace {

// The program's own frame, at scale 1: a title bar of 24 with the close box
// 14 from its right end, a border of 4.
constexpr int TitleBar = 24, CloseBoxFromRight = 14;
constexpr std::uint32_t ActiveBar = 0x3B3B3B;

bool Dark(std::uint32_t Rgb) { return (Rgb >> 16) < 0x60 && ((Rgb >> 8) & 0xFF) < 0x60 && (Rgb & 0xFF) < 0x60; }

class Wayland : public testing::Test {
protected:
  // An output that fits the private Xvfb, 1024 × 768, at either scale.
  void StartWeston(TWestonBackend Backend, int Scale = 1) {
    Weston = std::make_unique<TWeston>(Backend, Scale, Scale == 1 ? 640 : 480, Scale == 1 ? 480 : 360);
  }

  // Starts the program and waits until its window stands with its button drawn.
  TWaylandWindow Open(const TEnvChanges& Env = {}) {
    Program = Weston->Start({PARABOLA_PATH}, Env);
    TWaylandWindow W;
    const bool Shown = WaitUntil([&] {
      TImage Shot = Weston->Capture();
      return !Shot.Rgb.empty() && FindWindow(Shot, Face, W) && Button(Shot, W).W > 0;
    });
    if (!Shown) {
      ADD_FAILURE() << "no window came; the program said: " << Program->Stderr();
      throw std::runtime_error("no window");
    }
    return W;
  }

  // The button: what is not the face in the client's top-left corner, which
  // the figure never reaches.
  static TRect Button(const TImage& Shot, const TWaylandWindow& W) {
    int Left = W.Client.W, Right = -1, Top = W.Client.H, Bottom = -1;
    for (int Y = 0; Y < std::min(190, W.Client.H); ++Y)
      for (int X = 0; X < std::min(190, W.Client.W); ++X)
        if (Shot.At(W.Client.X + X, W.Client.Y + Y) != Face) {
          Left = std::min(Left, X), Right = std::max(Right, X);
          Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
        }
    return Right < 0 ? TRect{} : TRect{Left, Top, Right - Left + 1, Bottom - Top + 1};
  }

  // Waits until the window's client area, button aside, is Expected.
  testing::AssertionResult ClientBecomes(const std::function<TImage(const TWaylandWindow&)>& Expected) {
    std::string Last;
    const bool Became = WaitUntil([&] {
      TImage Shot = Weston->Capture();
      TWaylandWindow W;
      if (Shot.Rgb.empty() || !FindWindow(Shot, Face, W)) {
        Last = "no window";
        return false;
      }
      const TImage Want = Expected(W);
      TImage Got = Crop(Shot, W.Client);
      // Where the pointer is parked, weston draws it over whatever is there.
      const int CornerX = Shot.W - PointerCorner - W.Client.X, CornerY = Shot.H - PointerCorner - W.Client.Y;
      if (Got.W == Want.W && Got.H == Want.H)
        for (int Y = std::max(0, CornerY); Y < Got.H; ++Y)
          for (int X = std::max(0, CornerX); X < Got.W; ++X) Got.At(X, Y) = Want.At(X, Y);
      Last = Differences(Got, Want, Button(Shot, W));
      return Last.empty();
    });
    if (Became) return testing::AssertionSuccess();
    return testing::AssertionFailure() << Last << "; the output is in " << Keep(Weston->Capture());
  }
  testing::AssertionResult ShowsFigure() {
    return ClientBecomes([](const TWaylandWindow& W) { return ExpectedClient(W.Client.W, W.Client.H, true); });
  }
  testing::AssertionResult ShowsNoFigure() {
    return ClientBecomes([](const TWaylandWindow& W) { return ExpectedClient(W.Client.W, W.Client.H, false); });
  }

  void Click(const TWaylandWindow& W, int X, int Y) { Weston->X()->Click(W.Client.X + X, W.Client.Y + Y); }
  void PressButton(const TWaylandWindow& W, const TRect& B) { Click(W, B.X + B.W / 2, B.Y + B.H / 2); }
  bool ButtonSunken(const TWaylandWindow& W, const TRect& B) {
    TImage Shot = Weston->Capture();
    return Shot.At(W.Client.X + B.X + B.W / 2, W.Client.Y + B.Y) == ScreenRgb(cl3DDkShadow);
  }
  // The frame's left border is drawn in the active bar's colour while the
  // window is the compositor's active one, which has the keyboard.
  bool Active(const TWaylandWindow& W) {
    TImage Shot = Weston->Capture();
    return !Shot.Rgb.empty() && Shot.At(W.Outer.X + 2, W.Outer.Y + W.Outer.H / 2) == ActiveBar;
  }
  // Parks the pointer where the tests look for no window.
  void ParkPointer() { Weston->X()->MovePointer(Weston->Width * Weston->Scale - 1, Weston->Height * Weston->Scale - 1); }

  // Writes Shot where a failing test's reader can look at it; returns where.
  static std::string Keep(const TImage& Shot) {
    static int Kept = 0;
    const std::string Path = testing::TempDir() + "wayland-output-" + std::to_string(getpid()) + "-" +
                             std::to_string(++Kept) + ".ppm";
    std::ofstream Out(Path, std::ios::binary);
    Out << "P6\n" << Shot.W << " " << Shot.H << "\n255\n";
    for (std::uint32_t P : Shot.Rgb) Out << char(P >> 16) << char(P >> 8) << char(P);
    return Path;
  }

  static constexpr std::uint32_t Face = 0xF0F0F0;
  std::unique_ptr<TWeston> Weston;
  std::unique_ptr<TProcess> Program;
};

TEST_F(Wayland, OpensWithNoXDisplayAtAllWithItsStoredSizeAndALegibleCaption) {
  StartWeston(TWestonBackend::Headless);
  TWaylandWindow W = Open();
  // The stored outer size, the program's own frame inside it.
  EXPECT_EQ(W.Outer.W, 456);
  EXPECT_EQ(W.Outer.H, 426);
  EXPECT_GT(W.Client.Y - W.Outer.Y, W.Outer.Y + W.Outer.H - (W.Client.Y + W.Client.H)) << "a title bar above";
  EXPECT_TRUE(ShowsNoFigure());

  TImage Shot = Weston->Capture();
  const TRect B = Button(Shot, W);
  EXPECT_EQ(B, (TRect{8, 8, 75, 25}));
  int Left = B.W, Right = -1, Count = 0;
  for (int Y = 5; Y < B.H - 5; ++Y)
    for (int X = 5; X < B.W - 5; ++X)
      if (Dark(Shot.At(W.Client.X + B.X + X, W.Client.Y + B.Y + Y))) {
        ++Count;
        Left = std::min(Left, X);
        Right = std::max(Right, X);
      }
  EXPECT_GT(Count, 40) << "no caption on the button";
  EXPECT_GE(Right - Left + 1, 35) << "eight letters are wider than that";
  // The caption in the title bar: light text on the dark bar.
  int Lit = 0;
  for (int Y = W.Outer.Y; Y < W.Client.Y; ++Y)
    for (int X = W.Outer.X; X < W.Outer.X + 60; ++X) Lit += (Shot.At(X, Y) & 0xFF) > 0xC0;
  EXPECT_GT(Lit, 20) << "no caption in the title bar";
  EXPECT_TRUE(Program->Running());
}

TEST_F(Wayland, AKilledCompositorGivesOneLineAndExitOne) {
  StartWeston(TWestonBackend::Headless);
  Open();
  Weston->Kill(SIGKILL);
  EXPECT_EQ(Program->WaitForExit(), 1);
  const std::string Said = Program->Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_NE(Said.find("Wayland"), std::string::npos) << Said;
}

TEST_F(Wayland, APointerPressAndSpaceEachLeaveExactlyTheFigure) {
  StartWeston(TWestonBackend::X11);
  TWaylandWindow W = Open();
  TRect B = Button(Weston->Capture(), W);
  PressButton(W, B);
  ParkPointer();
  EXPECT_TRUE(ShowsFigure());
  Program->Stop();
  // The compositor shows the old window a moment after its client has gone;
  // a window found then, or typed to before it has the keyboard, is not the new one.
  ASSERT_TRUE(WaitUntil([&] {
    TWaylandWindow Gone;
    TImage Shot = Weston->Capture();
    return !Shot.Rgb.empty() && !FindWindow(Shot, Face, Gone);
  })) << "the stopped program's window stays";

  // Space, held past the compositor's repeat delay: the button stays down and
  // the press comes once, at the release.
  W = Open();
  B = Button(Weston->Capture(), W);
  ASSERT_TRUE(WaitUntil([&] { return Active(W); })) << "the new window never had the keyboard";
  Weston->X()->KeyDown(XK_space);
  ASSERT_TRUE(WaitUntil([&] { return ButtonSunken(W, B); })) << "held down, the button shows pressed in";
  std::this_thread::sleep_for(800ms);
  EXPECT_TRUE(ButtonSunken(W, B));
  EXPECT_TRUE(ShowsNoFigure());
  Weston->X()->KeyUp(XK_space);
  EXPECT_TRUE(ShowsFigure());
  EXPECT_TRUE(WaitUntil([&] { return !ButtonSunken(W, B); }));
}

TEST_F(Wayland, EnlargingKeepsWhatStayedVisibleAndShowsBackgroundInTheNewArea) {
  StartWeston(TWestonBackend::X11);
  TWaylandWindow W = Open();
  const TRect B = Button(Weston->Capture(), W);
  PressButton(W, B);
  ParkPointer();
  ASSERT_TRUE(ShowsFigure());

  // The frame's bottom-right corner, dragged as a user would, at a person's
  // pace: the program asks the compositor to resize on the press, and the
  // compositor starts only while the button is still down, which a drag sent
  // all at once can outrun on a loaded machine.
  const int CornerX = W.Outer.X + W.Outer.W - 2, CornerY = W.Outer.Y + W.Outer.H - 2;
  Weston->X()->PressButtonAt(CornerX, CornerY);
  std::this_thread::sleep_for(200ms);
  for (int Step = 1; Step <= 10; ++Step) {
    Weston->X()->MovePointer(CornerX + 12 * Step, CornerY + 4 * Step);
    std::this_thread::sleep_for(20ms);
  }
  Weston->X()->ReleaseButtonAt(CornerX + 120, CornerY + 40);
  ParkPointer();
  const TRect Old = W.Client;
  EXPECT_TRUE(ClientBecomes([&](const TWaylandWindow& Now) {
    if (Now.Client.W <= Old.W || Now.Client.H <= Old.H) return TImage{};
    TImage Expected = ExpectedClient(Now.Client.W, Now.Client.H, false);
    const TImage Kept = ExpectedClient(Old.W, Old.H, true);
    for (int Y = 0; Y < Old.H; ++Y)
      for (int X = 0; X < Old.W; ++X) Expected.At(X, Y) = Kept.At(X, Y);
    return Expected;
  }));

  Weston->X()->Click(W.Client.X + B.X + B.W / 2, W.Client.Y + B.Y + B.H / 2);
  ParkPointer();
  EXPECT_TRUE(ShowsFigure()) << "the next press shows more of the curve";
}

TEST_F(Wayland, AtScaleTwoTheFigureIsExactOnTheBuffersPixelsAndTheButtonTwiceAsLarge) {
  StartWeston(TWestonBackend::X11, 2);
  TWaylandWindow W = Open();
  // The stored outer size in the buffer's pixels, as on a 192-dpi screen.
  EXPECT_EQ(W.Outer.W, 456);
  EXPECT_EQ(W.Outer.H, 426);
  const TRect B = Button(Weston->Capture(), W);
  EXPECT_NEAR(B.X, 16, 2);
  EXPECT_NEAR(B.W, 150, 6);
  EXPECT_NEAR(B.H, 50, 4);
  EXPECT_TRUE(ShowsNoFigure());
  PressButton(W, B);
  ParkPointer();
  EXPECT_TRUE(ShowsFigure());
}

TEST_F(Wayland, TheCloseBoxEndsTheProgramWithZero) {
  StartWeston(TWestonBackend::X11);
  TWaylandWindow W = Open();
  Weston->X()->Click(W.Outer.X + W.Outer.W - CloseBoxFromRight, W.Outer.Y + TitleBar / 2);
  EXPECT_EQ(Program->WaitForExit(), 0) << Program->Stderr();
}

// Weston leaves the size to the client when it un-maximises (0 × 0): the
// window gets back the size it had before. Maximised and restored by the
// maximise box and by a double click on the title bar, each twice.
TEST_F(Wayland, UnmaximisingRestoresTheSizeBeforeByTheBoxOrADoubleClickOnTheTitle) {
  StartWeston(TWestonBackend::X11);
  const TWaylandWindow Before = Open();
  const auto Becomes = [&](bool Maximised) {
    TWaylandWindow Now;
    const bool Became = WaitUntil([&] {
      TImage Shot = Weston->Capture();
      if (Shot.Rgb.empty() || !FindWindow(Shot, Face, Now)) return false;
      return Maximised ? Now.Outer.W == Weston->Width && Now.Outer.H == Weston->Height
                       : Now.Outer.W == Before.Outer.W && Now.Outer.H == Before.Outer.H;
    });
    EXPECT_TRUE(Became) << (Maximised ? "not maximised: " : "not restored: ") << ToString(Now.Outer) << "; "
                        << Keep(Weston->Capture());
    return Now;
  };
  constexpr int MaximiseBoxFromRight = 32;
  for (const char* How : {"box", "double click"}) {
    SCOPED_TRACE(How);
    for (int Round = 0; Round < 2; ++Round) {
      for (bool Maximise : {true, false}) {
        TWaylandWindow W;
        ASSERT_TRUE(FindWindow(Weston->Capture(), Face, W));
        if (std::string(How) == "box") {
          Weston->X()->Click(W.Outer.X + W.Outer.W - MaximiseBoxFromRight, W.Outer.Y + TitleBar / 2);
        } else {
          // Left of the boxes, right of the caption.
          const int X = W.Outer.X + W.Outer.W - 100, Y = W.Outer.Y + TitleBar / 2;
          Weston->X()->Click(X, Y);
          Weston->X()->Click(X, Y);
        }
        ParkPointer();
        Becomes(Maximise);
      }
    }
  }
  EXPECT_TRUE(Program->Running());
}

// No installed font has the button's letters: they show as boxes, and the
// program says so in one line, as on X.
TEST_F(Wayland, NoFontWithTheButtonsLettersSaysSoInOneLine) {
  TTempDir Dir;
  const std::string CabinOnly = WriteFontConfig(
      Dir, "<dir>/usr/share/fonts/opentype/cabin</dir>\n<cachedir>" + Dir.Path() + "/cache</cachedir>\n");
  ASSERT_EQ(FamilyUnder(CabinOnly), "Cabin") << "Cabin alone must be installed for this test to mean anything";
  StartWeston(TWestonBackend::X11);
  TWaylandWindow W = Open({{"FONTCONFIG_FILE", CabinOnly}});
  Weston->X()->Click(W.Outer.X + W.Outer.W - CloseBoxFromRight, W.Outer.Y + TitleBar / 2);
  ASSERT_EQ(Program->WaitForExit(), 0) << Program->Stderr();
  const std::string Said = Program->Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_EQ(Said.rfind("parabola: no installed font has the characters", 0), 0u) << Said;
  for (const char* Letter : {"U+0440", "U+0438", "U+0441", "U+043E", "U+0432", "U+0430", "U+0442", "U+044C"})
    EXPECT_NE(Said.find(Letter), std::string::npos) << Letter << " not named: " << Said;
}

// Wayland where the named compositor answers; else X where there is a display;
// else one line and exit 1.
TEST_F(Wayland, ACompositorThatDoesNotAnswerLeavesXOrOneLine) {
  StartWeston(TWestonBackend::Headless);
  TProcess Alone({PARABOLA_PATH}, {{"WAYLAND_DISPLAY", "parabola-no-such-socket"}, {"DISPLAY", std::nullopt}},
                 ::testing::TempDir() + "/alone");
  EXPECT_EQ(Alone.WaitForExit(), 1);
  const std::string Said = Alone.Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_NE(Said.find("parabola-no-such-socket"), std::string::npos) << Said;

  TScreen X(TWindowManager::Bare);
  auto OnX = X.Start({PARABOLA_PATH}, {{"WAYLAND_DISPLAY", "parabola-no-such-socket"}});
  EXPECT_NE(X.WaitForWindow("Form1"), 0u) << OnX->Stderr();
}

}  // namespace
