// The program's frame as real window managers give it, each its own way:
// openbox answers the frame-extents request at once, fluxbox lists the request
// but answers only once the window is mapped, KWin does not list it and states
// its frame unasked a little after mapping. And a window manager that
// states a frame no screen can hold, or another client that sends a size the
// window does not have.

#include "Graphics.h"
#include "ScreenTest.h"
// After gtest, whose names X's macros would spoil.
#include <X11/Xatom.h>

namespace {

constexpr TRect StoredOuter{219, 130, 456, 426};

class FramedByWindowManager : public TScreenFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
};

TEST_P(FramedByWindowManager, OuterFrameIsTheStoredOneAndAPressPlotsTheExactFigure) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  // The frame, as the window manager states it around the client's place.
  ASSERT_TRUE(WaitUntil([&] { return Screen->OuterRect(F.Client) == StoredOuter; }))
      << "outer frame " << ToString(Screen->OuterRect(F.Client)) << " from the client at "
      << ToString(ClientArea(F)) << " and frame extents " << testing::PrintToString(Screen->FrameExtents(F.Client));
  std::vector<long> Frame = Screen->FrameExtents(F.Client);
  EXPECT_GT(Frame[2], 0) << "a caption bar above";
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_EQ(Screen->OuterRect(F.Client), StoredOuter);
}

INSTANTIATE_TEST_SUITE_P(Screen, FramedByWindowManager,
                         testing::Values(TWindowManager::Openbox, TWindowManager::Fluxbox, TWindowManager::KWin),
                         [](const auto& Info) { return ToString(Info.param); });

// ---- frame extents no screen can hold -----------------------------------------------

// The test window manager's borders: left, right, top, bottom.
constexpr int FakeLeft = 6, FakeTop = 24;

struct TBogusCase {
  const char* Name;
  const char* Extents;  // left, right, top, bottom as the window manager states them
};
void PrintTo(const TBogusCase& Case, std::ostream* Out) { *Out << Case.Name; }
constexpr TBogusCase BogusCases[] = {
    {"SignBitEverywhere", "0x80000000,0x80000000,0x80000000,0x80000000"},
    {"LargestSignedLeft", "2147483647,0,0,0"},
    {"LargestSignedTop", "0,0,2147483647,0"},
    {"AllBitsBottom", "0,0,0,0xFFFFFFFF"},
    {"WiderThanTheScreen", "600,600,20,4"},
    // Within the screen, but larger than the window: no room left for the button.
    {"WiderThanTheWindow", "200,200,10,10"},
    {"TallerThanTheWindow", "10,10,200,200"},
};

class BogusFrameExtents : public TScreenFixture, public testing::WithParamInterface<TBogusCase> {
protected:
  void SetUp() override {
    StartScreen(TWindowManager::Bare);
    FakeWm = Screen->StartHelper({FAKE_WM_PATH, "--claim", "--state-extents", GetParam().Extents});
    ASSERT_TRUE(WaitUntil([&] { return FakeWm->Stdout() == "ready\n"; }))
        << "the test window manager did not start: " << FakeWm->Stderr();
  }
  std::unique_ptr<TProcess> FakeWm;
};

TEST_P(BogusFrameExtents, AreIgnoredAndTheWindowKeepsItsSize) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  ASSERT_EQ(Screen->FrameExtents(F.Client).size(), 4u);
  // As with a window manager that states no frame at all: the stored size is the client's.
  const TRect Expected{StoredOuter.X + FakeLeft, StoredOuter.Y + FakeTop, StoredOuter.W, StoredOuter.H};
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_EQ(ClientArea(F), Expected);
  EXPECT_EQ(F.Process->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Screen, BogusFrameExtents, testing::ValuesIn(BogusCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- a frame stated after the user resized ---------------------------------------------

class LateFrameStatement : public TScreenFixture {
protected:
  void SetUp() override {
    StartScreen(TWindowManager::Bare);
    // Frames the window and never states the frame.
    FakeWm = Screen->StartHelper({FAKE_WM_PATH});
    ASSERT_TRUE(WaitUntil([&] { return FakeWm->Stdout() == "ready\n"; }))
        << "the test window manager did not start: " << FakeWm->Stderr();
  }
  std::unique_ptr<TProcess> FakeWm;
};

// Another window manager takes over and states its frame: the size the user
// gave the window stays.
TEST_F(LateFrameStatement, LeavesTheUsersSizeAlone) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  Screen->Resize(F.Client, 700, 500);
  ASSERT_TRUE(WaitUntil([&] { return ClientArea(F).W == 700 && ClientArea(F).H == 500; })) << ToString(ClientArea(F));
  PressButton(F);
  ASSERT_TRUE(ShowsFigure(F));
  long Extents[] = {4, 4, 20, 4};
  XChangeProperty(Screen->Dpy(), F.Client, XInternAtom(Screen->Dpy(), "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(Extents), 4);
  XSync(Screen->Dpy(), False);
  EXPECT_FALSE(WaitUntil([&] { return ClientArea(F).W != 700 || ClientArea(F).H != 500; }, std::chrono::seconds(2)))
      << "the program resized itself to " << ToString(ClientArea(F));
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

// ---- a size from another client -----------------------------------------------------

class SyntheticConfigure : public TScreenFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
};

TEST_P(SyntheticConfigure, ClaimingATinyWindowDoesNotShrinkTheCanvas) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  // Sent by the test's own connection, another client as far as the program knows.
  XEvent E{};
  E.xconfigure.type = ConfigureNotify;
  E.xconfigure.event = F.Client;
  E.xconfigure.window = F.Client;
  E.xconfigure.width = 1;
  E.xconfigure.height = 1;
  XSendEvent(Screen->Dpy(), F.Client, False, StructureNotifyMask, &E);
  XSync(Screen->Dpy(), False);
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

INSTANTIATE_TEST_SUITE_P(Screen, SyntheticConfigure, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

}  // namespace
