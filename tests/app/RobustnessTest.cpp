// The program under strain and in odd surroundings: a thousand presses, a
// storm of resizes, window managers with and without frame extents, the X
// server gone from under it, and a session that must leave no file behind.

#include <signal.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>

#include "Graphics.h"
#include "ScreenTest.h"

namespace {

constexpr TRect StoredOuter{219, 130, 456, 426};

// The process's resident memory in KiB, from the kernel's own account.
long ResidentKiB(pid_t Pid) {
  std::ifstream Proc("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(Proc, Line);)
    if (Line.rfind("VmRSS:", 0) == 0) return std::stol(Line.substr(6));
  return -1;
}

std::string Listing(const std::filesystem::path& Dir) {
  std::string Names;
  // Appended piece by piece: no temporary string for the optimiser to misjudge.
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Dir)) {
    Names += ' ';
    Names += Entry.path().native();
  }
  return Names;
}

// ---- a thousand presses -----------------------------------------------------------

class ThousandPresses : public TScreenFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }

  // Presses the button a thousand times, each time on a freshly erased client
  // area, and expects the same figure each time. After is called after the
  // first press and after the last.
  void PressAThousandTimes(const TFormOnScreen& F, const std::function<void(int Press)>& After) {
    const TRect Client = ClientArea(F);
    const TImage Figure = ExpectedClient(Client.W, Client.H, true);
    const TImage Blank = ExpectedClient(Client.W, Client.H, false);
    for (int Press = 1; Press <= 1000; ++Press) {
      // The background, painted by the server without an expose: only the
      // press can bring the figure back.
      XClearArea(Screen->Dpy(), F.Client, 0, 0, 0, 0, False);
      XSync(Screen->Dpy(), False);
      if (Press == 1) {
        ASSERT_EQ(Differences(Screen->Capture(Client), Blank, F.Button), "") << "the erase erases nothing";
      }
      PressButton(F);
      std::string Diff;
      ASSERT_TRUE(WaitUntil(
          [&] {
            Diff = Differences(Screen->Capture(Client), Figure, F.Button);
            return Diff.empty();
          },
          WaitLimit, 1ms))
          << "press " << Press << ": " << Diff;
      if (Press == 1 || Press == 1000) After(Press);
    }
    EXPECT_TRUE(F.Process->Running());
  }
};

TEST_F(ThousandPresses, DrawTheSamePixelsEachTime) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  PressAThousandTimes(F, [](int) {});
}

// The sanitizers and the memory checker hold freed blocks back on purpose, so
// the resident size means something only for the plain build.
TEST_F(ThousandPresses, LeaveTheResidentSizeOfThePlainBuildAsAfterTheFirst) {
  if (ProgramsWrapped()) GTEST_SKIP() << "measured on the plain build, not under the memory checker";
  TFormOnScreen F = Open({PLAIN_PARABOLA_PATH}, "Form1");
  long AfterFirst = 0, AfterAll = 0;
  PressAThousandTimes(F, [&](int Press) { (Press == 1 ? AfterFirst : AfterAll) = ResidentKiB(F.Process->Pid()); });
  std::cout << "resident after the first press " << AfterFirst << " KiB, after the thousandth " << AfterAll
            << " KiB\n";
  RecordProperty("ResidentKiBAfterFirstPress", std::to_string(AfterFirst));
  RecordProperty("ResidentKiBAfterThousandPresses", std::to_string(AfterAll));
  ASSERT_GT(AfterFirst, 0);
  EXPECT_LE(AfterAll - AfterFirst, 1024);
}

// ---- the X server killed ------------------------------------------------------------

struct TKillCase {
  const char* Name;
  int Signal;
  bool ErrorBoxUp;  // the program waits in the error box's loop, not the main one
};
void PrintTo(const TKillCase& Case, std::ostream* Out) { *Out << Case.Name; }
constexpr TKillCase KillCases[] = {
    {"Killed", SIGKILL, false},
    {"Terminated", SIGTERM, false},
    {"KilledUnderTheErrorBox", SIGKILL, true},
};

class ServerGone : public TScreenFixture, public testing::WithParamInterface<TKillCase> {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
};

TEST_P(ServerGone, ProgramSaysSoInOneLineAndExitsAtOnce) {
  const TKillCase& Case = GetParam();
  // It leaves through _exit, its fonts still open: like the sanitizers, the
  // memory checker must not count what is in use then as lost.
  const TEnvChanges NoLeakCheck{{"SCREEN_PROGRAM_LEAK_CHECK", "no"}};
  TFormOnScreen F = Case.ErrorBoxUp ? Open({FAILONCE_PATH}, "Fails once", NoLeakCheck)
                                    : Open({PARABOLA_PATH}, "Form1", NoLeakCheck);
  PressButton(F);
  if (Case.ErrorBoxUp)
    ASSERT_NE(Screen->WaitForWindow("Failonce"), 0u) << "no error box; the program said: " << F.Process->Stderr();
  else
    ASSERT_TRUE(ShowsFigure(F));
  const std::string Display = Screen->DisplayName();

  const auto Gone = std::chrono::steady_clock::now();
  Screen->KillServer(Case.Signal);
  std::optional<int> Code = F.Process->WaitForExit(WaitLimit, 1ms);
  const auto Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Gone);
  ASSERT_TRUE(Code.has_value()) << "still running " << Took.count() << " ms after the kill";
  std::cout << "exited " << Took.count() << " ms after the kill\n";
  RecordProperty("ExitMilliseconds", std::to_string(Took.count()));
  // A second in the program's own terms; the sanitizers and a busy machine get more.
  EXPECT_LT(Took, 5s);
  EXPECT_GT(*Code, 0);
  EXPECT_LT(*Code, 128) << "ended by a signal";
  const std::string Said = F.Process->Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_NE(Said.find(Display), std::string::npos) << "names the display it lost: " << Said;
}

INSTANTIATE_TEST_SUITE_P(Screen, ServerGone, testing::ValuesIn(KillCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- window managers, with frame extents and without -------------------------------

// The test window manager's borders: left, right, top, bottom.
constexpr int FakeLeft = 6, FakeRight = 6, FakeTop = 24, FakeBottom = 6;

struct TFrameCase {
  const char* Name;
  bool Openbox;                  // else the test window manager, with these options:
  std::vector<std::string> Options;
  bool FitsItsFrame;             // outer size as stored, else the client area is the stored size
  int ImposedWidth = 0, ImposedHeight = 0;
};
void PrintTo(const TFrameCase& Case, std::ostream* Out) { *Out << Case.Name; }
const TFrameCase FrameCases[] = {
    {"Openbox", true, {}, true},
    {"FrameWithoutHints", false, {}, false},
    {"ClaimsExtentsButNeverAnswers", false, {"--claim"}, false},
    {"ExtentsOnlyOnceFramed", false, {"--claim", "--extents"}, true},
    {"ImposesALargerSize", false, {"--size", "720x520"}, false, 720, 520},
};

class Framed : public TScreenFixture, public testing::WithParamInterface<TFrameCase> {
protected:
  void SetUp() override {
    const TFrameCase& Case = GetParam();
    StartScreen(Case.Openbox ? TWindowManager::Openbox : TWindowManager::Bare);
    if (Case.Openbox) return;
    std::vector<std::string> Argv{FAKE_WM_PATH};
    Argv.insert(Argv.end(), Case.Options.begin(), Case.Options.end());
    FakeWm = Screen->StartHelper(Argv);
    ASSERT_TRUE(WaitUntil([&] { return FakeWm->Stdout() == "ready\n"; }))
        << "the test window manager did not start: " << FakeWm->Stderr();
  }

  // Where the client area must end up, in root coordinates.
  TRect ExpectedClientRect(const TFormOnScreen& F) const {
    const TFrameCase& Case = GetParam();
    long L = FakeLeft, R = FakeRight, T = FakeTop, B = FakeBottom;
    if (Case.Openbox) {
      std::vector<long> E = Screen->FrameExtents(F.Client);
      L = E[0], R = E[1], T = E[2], B = E[3];
    }
    const int X = StoredOuter.X + static_cast<int>(L), Y = StoredOuter.Y + static_cast<int>(T);
    if (Case.ImposedWidth) return {X, Y, Case.ImposedWidth, Case.ImposedHeight};
    if (!Case.FitsItsFrame) return {X, Y, StoredOuter.W, StoredOuter.H};
    return {X, Y, StoredOuter.W - static_cast<int>(L + R), StoredOuter.H - static_cast<int>(T + B)};
  }

  std::unique_ptr<TProcess> FakeWm;
};

TEST_P(Framed, ClientAreaFollowsTheFrameAndTheFigureStaysInIt) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  TRect Expected;
  ASSERT_TRUE(WaitUntil([&] {
    Expected = ExpectedClientRect(F);
    return ClientArea(F) == Expected;
  })) << "client area " << ToString(ClientArea(F)) << ", expected " << ToString(Expected);

  // The figure in client coordinates, whole where the client area holds it,
  // and not one pixel of it anywhere else on the screen.
  const TRect Whole{0, 0, Screen->Width(), Screen->Height()};
  // Once the window manager has drawn its frame as it now stands.
  TImage Before = Screen->Capture(Whole);
  ASSERT_TRUE(WaitUntil(
      [&] {
        TImage Again = Screen->Capture(Whole);
        std::swap(Again, Before);
        return Differences(Again, Before).empty();
      },
      WaitLimit, 100ms))
      << "the screen never settles";
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_EQ(Differences(Screen->Capture(Whole), Before, Expected), "") << "outside the client area";
}

INSTANTIATE_TEST_SUITE_P(Screen, Framed, testing::ValuesIn(FrameCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- a storm of resizes ---------------------------------------------------------

class ResizeStorm : public TScreenFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
};

TEST_P(ResizeStorm, LosesNoExposeAndEndsWithTheFigureClippedToItsLastSize) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  PressButton(F);
  ASSERT_TRUE(ShowsFigure(F));
  auto ButtonImage = [&] {
    const TRect C = ClientArea(F);
    return Screen->Capture({C.X + F.Button.X, C.Y + F.Button.Y, F.Button.W, F.Button.H});
  };
  const TImage ButtonLook = ButtonImage();

  // Sizes all over the place, down to ones that cut the button, with a press
  // every few changes; before a press the button is whole again. The last
  // change, a press, cuts the figure on two sides.
  auto SizeBecomes = [&](int W, int H) {
    return WaitUntil([&] {
      const TRect R = ClientArea(F);
      return R.W == W && R.H == H;
    });
  };
  constexpr int LastW = 500, LastH = 180;
  for (int Change = 0; Change < 200; ++Change) {
    int W = 20 + (Change * 137) % 780, H = 20 + (Change * 89) % 560;
    const bool Press = Change % 5 == 4;
    if (Change == 199)
      W = LastW, H = LastH;
    else if (Press)
      W = std::max(W, 120), H = std::max(H, 60);
    Screen->Resize(F.Client, W, H);
    // A window manager resizes in its own time; a user presses what is there.
    if (Press) {
      ASSERT_TRUE(SizeBecomes(W, H)) << "change " << Change << " to " << W << "x" << H << " left it at "
                                     << ToString(ClientArea(F));
      PressButton(F);
    }
  }
  EXPECT_TRUE(ClientBecomes(F, ExpectedClient(LastW, LastH, true)));
  std::string Diff;
  EXPECT_TRUE(WaitUntil([&] { return (Diff = Differences(ButtonImage(), ButtonLook)).empty(); }))
      << "the button is not painted again in full: " << Diff;

  // The program still knows its size: a press on a larger window shows all.
  Screen->Resize(F.Client, 700, 500);
  ASSERT_TRUE(SizeBecomes(700, 500)) << "resized to " << ToString(ClientArea(F));
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_TRUE(F.Process->Running());
  EXPECT_EQ(F.Process->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Screen, ResizeStorm, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

// ---- nothing written ----------------------------------------------------------------

class Footprint : public TScreenFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
};

TEST_F(Footprint, SessionLeavesHomeWorkingFolderAndTempEmpty) {
  TTempDir Home, Work, Temp;
  // Everything per-user resolves under HOME then.
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1",
                         {{"HOME", Home.Path()},
                          {"TMPDIR", Temp.Path()},
                          {"XDG_CONFIG_HOME", std::nullopt},
                          {"XDG_CACHE_HOME", std::nullopt},
                          {"XDG_DATA_HOME", std::nullopt},
                          {"XDG_STATE_HOME", std::nullopt},
                          {"XDG_RUNTIME_DIR", std::nullopt}},
                         Work.Path());
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_EQ(CloseAndWait(F), std::optional<int>(0)) << F.Process->Stderr();
  for (const TTempDir* Dir : {&Home, &Work, &Temp})
    EXPECT_TRUE(std::filesystem::is_empty(Dir->Path())) << "written:" << Listing(Dir->Path());
  EXPECT_EQ(F.Process->Stdout(), "");
  EXPECT_EQ(F.Process->Stderr(), "");
}

}  // namespace
