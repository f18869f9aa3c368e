// The drawn button's press logic, which the button holds: what makes a
// click, and what leaves the face sunken, whatever the window system.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "StdCtrls.h"
#include "WindowSystem.h"

namespace {

// A window for the button that counts what it is told, in a form window that
// makes only that.
struct TCountingButton : TWindowDriver {
  explicit TCountingButton(int& ARepaints) : Repaints(ARepaints) {}
  void Repaint() override { ++Repaints; }
  int& Repaints;
};

struct TButtonsOnly : TFormDriver {
  void Show(TShowCommand) override {}
  void Hide() override {}
  int ClientWidth() const override { return 100; }
  int ClientHeight() const override { return 100; }
  void SetPixel(int, int, TColor) override {}
  TColor GetPixel(int, int) override { return clBlack; }
  std::unique_ptr<TWindowDriver> CreateButton(TButton&) override { return std::make_unique<TCountingButton>(Repaints); }
  int PixelsPerInch() const override { return 96; }
  void Refitted() override {}
  int Repaints = 0;
};

class TSurface : public TControl {
public:
  TSurface() : TControl(nullptr, "TSurface") {}
  bool AcceptsControls() const override { return true; }
  TFormDriver* ContainerDriver() const override { return static_cast<TFormDriver*>(Driver()); }
  TButtonsOnly& Window() const { return *static_cast<TButtonsOnly*>(Driver()); }

protected:
  std::unique_ptr<TWindowDriver> CreateDriver() override { return std::make_unique<TButtonsOnly>(); }
};

enum class TDo { Down, Move, Leave, Up, Lost, SpaceDown, SpaceUp, KeyboardLost };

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
  TSurface Surface;
  Surface.CreateHandle();
  TButton Button(nullptr);
  Button.SetParent(&Surface);
  int Clicks = 0;
  Button.OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &Button);
    ++Clicks;
  };
  bool WasDown = false;
  int Flips = 0;
  for (const TStep& S : GetParam().Steps) {
    switch (S.Do) {
      case TDo::Down: Button.PointerDown(S.X, S.Y); break;
      case TDo::Move: Button.PointerMove(S.X, S.Y); break;
      case TDo::Leave: Button.PointerLeft(); break;
      case TDo::Up: Button.PointerUp(S.X, S.Y); break;
      case TDo::Lost: Button.PointerLost(); break;
      case TDo::SpaceDown: Button.SpaceDown(); break;
      case TDo::SpaceUp: Button.SpaceUp(); break;
      case TDo::KeyboardLost: Button.KeyboardLost(); break;
    }
    if (Button.Down() != WasDown) ++Flips, WasDown = Button.Down();
  }
  EXPECT_EQ(Clicks, GetParam().Clicks);
  EXPECT_EQ(Button.Down(), GetParam().DownAfter);
  // The backend is told of every change of look, and of nothing else.
  EXPECT_EQ(Surface.Window().Repaints, Flips);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Press,
    testing::Values(
        TPress{"DownAndUpInside", {{TDo::Down, In, In}, {TDo::Up, In, In}}, 1, false},
        TPress{"UpOutside", {{TDo::Down, In, In}, {TDo::Move, Out, Out}, {TDo::Up, Out, Out}}, 0, false},
        TPress{"LeftAndCameBack",
               {{TDo::Down, In, In}, {TDo::Move, Out, In}, {TDo::Move, In, In}, {TDo::Up, In, In}}, 1, false},
        TPress{"LeftByACrossingIsRaised", {{TDo::Down, In, In}, {TDo::Leave}}, 0, false},
        TPress{"LeftByACrossingAndCameBack",
               {{TDo::Down, In, In}, {TDo::Leave}, {TDo::Move, In, In}, {TDo::Up, In, In}}, 1, false},
        TPress{"ACrossingUnheldIsNothing", {{TDo::Leave}, {TDo::Move, In, In}, {TDo::Up, In, In}}, 0, false},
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
