// The program's window on a real X server, with no window manager and under
// openbox: what it shows, what a press leaves, and how it ends.

#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Graphics.h"
#include "ScreenTest.h"
// After gtest, whose names X's macros would spoil.
#include <X11/Xutil.h>

using namespace std::string_literals;

namespace {

constexpr TRect StoredOuter{219, 130, 456, 426};

bool Lighter(std::uint32_t Rgb, std::uint32_t Than) {
  auto Sum = [](std::uint32_t C) { return (C >> 16) + ((C >> 8) & 0xFF) + (C & 0xFF); };
  return Sum(Rgb) > Sum(Than);
}

bool Dark(std::uint32_t Rgb) { return (Rgb >> 16) < 0x60 && ((Rgb >> 8) & 0xFF) < 0x60 && (Rgb & 0xFF) < 0x60; }

class MainWindow : public TScreenFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
  TFormOnScreen OpenParabola() { return Open({PARABOLA_PATH}, "Form1"); }
};

TEST_P(MainWindow, OpensAtItsStoredPlaceWithItsButtonAndNothingElse) {
  TFormOnScreen F = OpenParabola();
  EXPECT_EQ(Screen->Utf8Property(F.Client, "_NET_WM_NAME"), "Form1");
  EXPECT_EQ(Screen->Class(F.Client), std::make_pair("parabola"s, "parabola"s));
  EXPECT_EQ(Screen->Utf8Property(F.Client, "_NET_WM_ICON_NAME"), "parabola");
  std::vector<long> Icon = Screen->CardinalProperty(F.Client, "_NET_WM_ICON");
  ASSERT_EQ(Icon.size(), 2u + 32 * 32);
  EXPECT_EQ(Icon[0], 32);
  EXPECT_EQ(Icon[1], 32);
  // The process id, with the machine it means something on.
  EXPECT_EQ(Screen->CardinalProperty(F.Client, "_NET_WM_PID").size(), 1u);
  XTextProperty Machine{};
  ASSERT_TRUE(XGetWMClientMachine(Screen->Dpy(), F.Client, &Machine));
  char Host[256] = {};
  gethostname(Host, sizeof Host - 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Machine.value), Machine.nitems), Host);
  XFree(Machine.value);

  // The stored place and size are the outer ones: the frame, when there is
  // one, lies inside them, once the window manager has said how wide it is.
  EXPECT_TRUE(WaitUntil([&] { return Screen->OuterRect(F.Client) == StoredOuter; }))
      << ToString(Screen->OuterRect(F.Client));
  if (GetParam() == TWindowManager::Openbox) {
    std::vector<long> Frame = Screen->FrameExtents(F.Client);
    EXPECT_GT(Frame[2], Frame[3]) << "a caption bar above";
  }
  EXPECT_EQ(F.Button, (TRect{8, 8, 75, 25}));
  EXPECT_TRUE(ShowsNoFigure(F));

  // A raised button: lit top and left edges, shaded bottom and right ones,
  // around dark caption text in the middle of its face.
  TRect Client = ClientArea(F);
  TImage B = Screen->Capture({Client.X + F.Button.X, Client.Y + F.Button.Y, F.Button.W, F.Button.H});
  const std::uint32_t Face = ScreenRgb(clBtnFace);
  for (int X = 0; X < B.W - 1; ++X) {
    EXPECT_TRUE(Lighter(B.At(X, 0), Face)) << "top edge at x " << X;
    EXPECT_TRUE(Lighter(Face, B.At(X, B.H - 1))) << "bottom edge at x " << X;
  }
  for (int Y = 0; Y < B.H - 1; ++Y) {
    EXPECT_TRUE(Lighter(B.At(0, Y), Face)) << "left edge at y " << Y;
    EXPECT_TRUE(Lighter(Face, B.At(B.W - 1, Y))) << "right edge at y " << Y;
  }
  // Inside the focus mark, which openbox's focus brings.
  int Left = B.W, Right = -1, Top = B.H, Bottom = -1, Count = 0;
  for (int Y = 5; Y < B.H - 5; ++Y)
    for (int X = 5; X < B.W - 5; ++X)
      if (Dark(B.At(X, Y))) {
        ++Count;
        Left = std::min(Left, X);
        Right = std::max(Right, X);
        Top = std::min(Top, Y);
        Bottom = std::max(Bottom, Y);
      }
  ASSERT_GT(Count, 40) << "no caption on the button";
  EXPECT_GE(Right - Left + 1, 35) << "eight letters are wider than that";
  EXPECT_LE(std::abs(Left - (B.W - 1 - Right)), 2) << "caption centred across, from x " << Left << " to " << Right;
  EXPECT_LE(std::abs(Top - (B.H - 1 - Bottom)), 4) << "caption centred down, from y " << Top << " to " << Bottom;
}

TEST_P(MainWindow, PressPlotsExactlyTheFigure) {
  TFormOnScreen F = OpenParabola();
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_TRUE(F.Process->Running());
}

TEST_P(MainWindow, OnlyAReleaseOnTheButtonPressesIt) {
  TFormOnScreen F = OpenParabola();
  const int X = ButtonX(F), Y = ButtonY(F);
  Screen->PressButtonAt(X, Y);
  ASSERT_TRUE(WaitUntil([&] { return ButtonSunken(F); }));
  Screen->MovePointer(X + F.Button.W, Y);
  ASSERT_TRUE(WaitUntil([&] { return !ButtonSunken(F); })) << "a held button pops up when the pointer leaves";
  Screen->ReleaseButtonAt(X + F.Button.W, Y);
  TRect Client = ClientArea(F);
  Screen->Click(Client.X + 300, Client.Y + 300);  // the form itself is no button

  // Events are handled in order: once this press shows, those before it were
  // handled too, and none of them may have plotted.
  Screen->PressButtonAt(X, Y);
  ASSERT_TRUE(WaitUntil([&] { return ButtonSunken(F); }));
  EXPECT_TRUE(ShowsNoFigure(F));
  Screen->ReleaseButtonAt(X, Y);
  EXPECT_TRUE(ShowsFigure(F));
}

TEST_P(MainWindow, RepaintErasesTheFigureUntilTheNextPress) {
  TFormOnScreen F = OpenParabola();
  PressButton(F);
  ASSERT_TRUE(ShowsFigure(F));

  Screen->Iconify(F.Client);
  ASSERT_TRUE(WaitUntil([&] { return !Screen->Viewable(F.Client); }));
  Screen->Restore(F.Client);
  ASSERT_TRUE(WaitUntil([&] { return Screen->Viewable(F.Client); }));
  EXPECT_TRUE(ShowsNoFigure(F));

  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

TEST_P(MainWindow, EnlargingKeepsTheFigureAndTheNextPressShowsMore) {
  TFormOnScreen F = OpenParabola();
  PressButton(F);
  ASSERT_TRUE(ShowsFigure(F));

  const TRect Old = ClientArea(F);
  const int W = Old.W + 300, H = Old.H + 100;
  Screen->Resize(F.Client, W, H);
  ASSERT_TRUE(WaitUntil([&] {
    TRect R = ClientArea(F);
    return R.W == W && R.H == H;
  })) << "resized to " << ToString(ClientArea(F));

  // What was drawn stays; the new strips are background only.
  TImage Kept = ExpectedClient(W, H, false);
  TImage Before = ExpectedClient(Old.W, Old.H, true);
  for (int Y = 0; Y < Old.H; ++Y)
    for (int X = 0; X < Old.W; ++X) Kept.At(X, Y) = Before.At(X, Y);
  EXPECT_TRUE(ClientBecomes(F, Kept));

  TImage Wider = ExpectedClient(W, H, true);
  ASSERT_NE(Differences(Wider, Kept), "") << "the curve must reach beyond the old width for this test to mean anything";
  PressButton(F);
  EXPECT_TRUE(ClientBecomes(F, Wider));
}

TEST_P(MainWindow, DeleteWindowMessageEndsTheProgramWithZero) {
  TFormOnScreen F = OpenParabola();
  Screen->SendDeleteWindow(F.Client);
  std::optional<int> Code = F.Process->WaitForExit();
  ASSERT_TRUE(Code.has_value()) << "still running";
  EXPECT_EQ(*Code, 0);
  EXPECT_EQ(F.Process->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Screen, MainWindow, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

// Libraries only Wayland needs are loaded once it is chosen: on X the program
// maps none of them, nor what they bring.
class XSession : public TScreenFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
};

TEST_F(XSession, MapsNoLibraryOnlyWaylandNeeds) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  std::ifstream In("/proc/" + std::to_string(F.Process->Pid()) + "/maps");
  const std::string Maps((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  ASSERT_NE(Maps.find("libX11.so"), std::string::npos) << "not the program's own maps:\n" << Maps;
  for (const char* Library : {"libwayland-client", "libwayland-cursor", "libxkbcommon", "libffi"})
    EXPECT_EQ(Maps.find(Library), std::string::npos) << Library;
}

// Keys reach the form, which hands them to its focused button.
struct TKeyCase {
  const char* Name;
  unsigned long KeySym;
  bool ClicksOnRelease;
};
void PrintTo(const TKeyCase& Case, std::ostream* Out) { *Out << Case.Name; }
constexpr TKeyCase KeyCases[] = {
    {"Space", XK_space, true},
    {"Return", XK_Return, false},
    {"KeypadEnter", XK_KP_Enter, false},
};

class MainWindowKey : public TScreenFixture,
                      public testing::WithParamInterface<std::tuple<TWindowManager, TKeyCase>> {
protected:
  void SetUp() override { StartScreen(std::get<0>(GetParam())); }
};

TEST_P(MainWindowKey, PressesTheButton) {
  const TKeyCase& Case = std::get<1>(GetParam());
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  ASSERT_TRUE(Focused(F.Client));
  Screen->KeyDown(Case.KeySym);
  if (Case.ClicksOnRelease) {
    ASSERT_TRUE(WaitUntil([&] { return ButtonSunken(F); })) << "held down, the button shows pressed in";
    EXPECT_TRUE(ShowsNoFigure(F));
    Screen->KeyUp(Case.KeySym);
    EXPECT_TRUE(ShowsFigure(F));
    EXPECT_TRUE(WaitUntil([&] { return !ButtonSunken(F); }));
  } else {
    EXPECT_TRUE(ShowsFigure(F));
    Screen->KeyUp(Case.KeySym);
  }
}

INSTANTIATE_TEST_SUITE_P(Screen, MainWindowKey,
                         testing::Combine(testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                                          testing::ValuesIn(KeyCases)),
                         [](const auto& Info) {
                           return ToString(std::get<0>(Info.param)) + "_" + std::get<1>(Info.param).Name;
                         });

// The title comes from the executable's name whatever its script: a copy named
// in capital Cyrillic letters names its window's class and icon in lower case
// after the first letter, whatever the locale.
class RenamedProgram : public TScreenFixture {
protected:
  void SetUp() override {
    if (ProgramsWrapped()) GTEST_SKIP() << "the memory checker finds the program it runs by its file name";
    StartScreen(TWindowManager::Bare);
  }
};

TEST_F(RenamedProgram, IsTitledByUnicodeCaseMapping) {
  TTempDir Dir;
  const std::string Copy = Dir.Path() + "/ПАРАБОЛА";
  std::filesystem::copy_file(PARABOLA_PATH, Copy);
  std::filesystem::permissions(Copy, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  TFormOnScreen F = Open({Copy}, "Form1", {{"LANG", "C"}, {"LC_ALL", "C"}});
  EXPECT_EQ(Screen->Utf8Property(F.Client, "_NET_WM_ICON_NAME"), "Парабола");
  EXPECT_EQ(Screen->Class(F.Client), std::make_pair("Парабола"s, "Парабола"s));
}

}  // namespace
