// The program's frame as real window managers give it, each its own way:
// openbox answers the frame-extents request at once, fluxbox lists the request
// but answers only once the window is mapped, KWin does not list it and states
// its frame unasked a little after mapping.

#include "Graphics.h"
#include "ScreenTest.h"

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

}  // namespace
