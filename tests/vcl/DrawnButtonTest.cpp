// The drawn button's press logic: what makes a click, and what leaves the
// face sunken, whatever the window system.

#include "DrawnButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "StdCtrls.h"

namespace {

enum class TDo { Down, Move, Up, Lost, SpaceDown, SpaceUp, KeyboardLost };

struct TStep {
  TDo Do;
  int X = 0, Y = 0;
};

struct TPress {
  const char* Name;
  std::vector<TStep> Steps;
  int Clicks;
  bool DownAfter;
  friend std::ostream& operator<<(std::ostream& Out, const TPress& P) { return Out << P.Name; }
};

constexpr int In = 10, Out = -1;  // a point inside the 75x25 button, and one outside

class Press : public testing::TestWithParam<TPress> {};

TEST_P(Press, ClicksAsAPersonExpects) {
  TButton Button(nullptr);
  int Clicks = 0, Changes = 0;
  Button.OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &Button);
    ++Clicks;
  };
  TDrawnButton Face(Button, [&] { ++Changes; });
  bool WasDown = false;
  int Flips = 0;
  for (const TStep& S : GetParam().Steps) {
    switch (S.Do) {
      case TDo::Down: Face.PointerDown(S.X, S.Y); break;
      case TDo::Move: Face.PointerMove(S.X, S.Y); break;
      case TDo::Up: Face.PointerUp(S.X, S.Y); break;
      case TDo::Lost: Face.PointerLost(); break;
      case TDo::SpaceDown: Face.SpaceDown(); break;
      case TDo::SpaceUp: Face.SpaceUp(); break;
      case TDo::KeyboardLost: Face.KeyboardLost(); break;
    }
    if (Face.Down() != WasDown) ++Flips, WasDown = Face.Down();
  }
  EXPECT_EQ(Clicks, GetParam().Clicks);
  EXPECT_EQ(Face.Down(), GetParam().DownAfter);
  // The backend is told of every change of look, and of nothing else.
  EXPECT_EQ(Changes, Flips);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Press,
    testing::Values(
        TPress{"DownAndUpInside", {{TDo::Down, In, In}, {TDo::Up, In, In}}, 1, false},
        TPress{"UpOutside", {{TDo::Down, In, In}, {TDo::Move, Out, Out}, {TDo::Up, Out, Out}}, 0, false},
        TPress{"LeftAndCameBack",
               {{TDo::Down, In, In}, {TDo::Move, Out, In}, {TDo::Move, In, In}, {TDo::Up, In, In}}, 1, false},
        TPress{"HeldOutsideIsRaised", {{TDo::Down, In, In}, {TDo::Move, 75, In}}, 0, false},
        TPress{"HeldInsideIsSunken", {{TDo::Down, In, In}, {TDo::Move, 74, 24}}, 0, true},
        TPress{"DownOutsideIsNoPress", {{TDo::Down, Out, In}, {TDo::Move, In, In}, {TDo::Up, In, In}}, 0, false},
        TPress{"GrabLost", {{TDo::Down, In, In}, {TDo::Lost}, {TDo::Up, In, In}}, 0, false},
        TPress{"SpaceOnceForAHeldKey",
               {{TDo::SpaceDown}, {TDo::SpaceDown}, {TDo::SpaceDown}, {TDo::SpaceUp}, {TDo::SpaceUp}}, 1, false},
        TPress{"SpaceHeldIsSunken", {{TDo::SpaceDown}}, 0, true},
        TPress{"KeyboardLostWhileHeld", {{TDo::SpaceDown}, {TDo::KeyboardLost}, {TDo::SpaceUp}}, 0, false},
        TPress{"PointerAndSpaceTogether",
               {{TDo::SpaceDown}, {TDo::Down, In, In}, {TDo::Up, In, In}, {TDo::SpaceUp}}, 2, false},
        TPress{"SpaceKeepsItDownWhenThePointerLeaves",
               {{TDo::SpaceDown}, {TDo::Down, In, In}, {TDo::Move, Out, Out}}, 0, true}),
    [](const testing::TestParamInfo<TPress>& Info) { return std::string(Info.param.Name); });

}  // namespace
