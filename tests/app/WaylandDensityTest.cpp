// The program on Wayland where the density is not one number for good: two
// outputs of different scale with the window moved between them, and an
// output's scale changed while the program runs (sway, headless). At every
// scale the window keeps its outer size in the output's own pixels, starts
// blank, and after a press holds exactly the figure on those pixels, with no
// pixel blended by the compositor's scaling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "KWin.h"
#include "Sway.h"

namespace {

constexpr std::uint32_t Face = 0xF0F0F0;
const std::string Window = "[app_id=\"io.github.parabola_developers.parabola\"] ";

// The button, on a client with no figure: all that is not the face.
TRect ButtonOf(const TImage& Shot, const TWaylandWindow& W) {
  int Left = W.Client.W, Right = -1, Top = W.Client.H, Bottom = -1;
  for (int Y = 0; Y < W.Client.H; ++Y)
    for (int X = 0; X < W.Client.W; ++X)
      if (Shot.At(W.Client.X + X, W.Client.Y + Y) != Face) {
        Left = std::min(Left, X), Right = std::max(Right, X);
        Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
      }
  return Right < 0 ? TRect{} : TRect{Left, Top, Right - Left + 1, Bottom - Top + 1};
}

// The button grown by the rule: 75 × 25 at (8, 8) scaled by the text height
// at the density, which is the scale's within the font's hinting.
bool ScaledButton(const TRect& B, double Scale) {
  const double Grown = B.H / 25.0;
  return Grown > Scale - 0.1 && Grown < Scale * 1.15 + 0.1 && std::abs(B.W - 75 * Grown) <= 2 * Grown &&
         std::abs(B.X - 8 * Grown) <= 1 + Grown && B.Y == B.X;
}

class WaylandDensity : public testing::Test {
protected:
  // Waits until Output shows the form at Scale: its stored outer size in the
  // output's pixels, sway drawing no frame, the button grown by the scale, and
  // the client, button aside, exactly the background or the figure. The
  // button is found while there is no figure, and kept for the figure's check.
  testing::AssertionResult Shows(const std::string& Output, int Scale, bool Plotted,
                                 std::chrono::milliseconds Limit = WaitLimit, int Width = 456, int Height = 426) {
    std::string Last;
    const bool Shown = WaitUntil([&] {
      const TImage Shot = Sway->Capture(Output);
      TWaylandWindow W;
      if (Shot.Rgb.empty() || !FindWindow(Shot, Face, W)) {
        Last = "no window on " + Output;
        return false;
      }
      if (!Plotted) Button = ButtonOf(Shot, W);
      const TRect B = Button;
      if (W.Outer.W != Width || W.Outer.H != Height || !(W.Client == W.Outer)) {
        Last = "the window is " + ToString(W.Outer) + " with its client at " + ToString(W.Client);
        return false;
      }
      if (!ScaledButton(B, Scale)) {
        Last = "the button is " + ToString(B);
        return false;
      }
      Last = Differences(Crop(Shot, W.Client), ExpectedClient(W.Client.W, W.Client.H, Plotted), B);
      return Last.empty();
    }, Limit);
    if (Shown) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "at scale " << Scale << " on " << Output << ": " << Last
                                       << "; the program said: " << Program->Stderr();
  }

  // Space on the focused button, again until the figure shows: the virtual
  // keyboard may come before the window has its keymap, and a second press
  // draws the same figure.
  testing::AssertionResult PressShowsFigure(const std::string& Output, int Scale) {
    WaitUntil(
        [&] {
          Sway->Type("space");
          return static_cast<bool>(Shows(Output, Scale, true, 2s));
        },
        WaitLimit, 0ms);
    return Shows(Output, Scale, true);
  }

  std::unique_ptr<TSway> Sway;
  std::unique_ptr<TProcess> Program;
  TRect Button;
};

// It starts at the scale of the output it is on, not the largest there is,
// follows the window to the other output and back.
TEST_F(WaylandDensity, MovedBetweenOutputsOfScaleOneAndTwoItIsExactOnEach) {
  Sway = std::make_unique<TSway>(2);
  ASSERT_TRUE(Sway->Command("output HEADLESS-2 scale 2"));
  Program = Sway->Start({PARABOLA_PATH});
  const struct {
    const char* Output;
    int Scale;
  } Steps[] = {{"HEADLESS-1", 1}, {"HEADLESS-2", 2}, {"HEADLESS-1", 1}};
  bool First = true;
  for (const auto& Step : Steps) {
    SCOPED_TRACE(Step.Output);
    if (!std::exchange(First, false)) {
      ASSERT_TRUE(Sway->Command(Window + "move container to output " + Step.Output));
      ASSERT_TRUE(Sway->Command(Window + "move position 10 10"));
      ASSERT_TRUE(Sway->Command(Window + "focus"));
    }
    EXPECT_TRUE(Shows(Step.Output, Step.Scale, false));
    EXPECT_TRUE(PressShowsFigure(Step.Output, Step.Scale));
  }
  EXPECT_TRUE(Program->Running());
}

TEST_F(WaylandDensity, ALiveChangeOfItsOutputsScaleIsFollowed) {
  Sway = std::make_unique<TSway>(1);
  Program = Sway->Start({PARABOLA_PATH});
  bool First = true;
  for (int Scale : {1, 2, 3, 1}) {
    SCOPED_TRACE(Scale);
    if (!std::exchange(First, false)) {
      ASSERT_TRUE(Sway->Command("output HEADLESS-1 scale " + std::to_string(Scale)));
      // Where sway puts a floating window after the change is its own affair.
      ASSERT_TRUE(Sway->Command(Window + "move position 10 10"));
    }
    EXPECT_TRUE(Shows("HEADLESS-1", Scale, false));
    EXPECT_TRUE(PressShowsFigure("HEADLESS-1", Scale));
  }
  EXPECT_TRUE(Program->Running());
}

// A size sway gives the floating window is taken at a scale of 2, though the
// window keeps its own size against kwin's repeats of old ones.
TEST_F(WaylandDensity, ASizeTheCompositorGivesAFloatingWindowIsTaken) {
  Sway = std::make_unique<TSway>(1);
  ASSERT_TRUE(Sway->Command("output HEADLESS-1 scale 2"));
  Program = Sway->Start({PARABOLA_PATH});
  ASSERT_TRUE(Shows("HEADLESS-1", 2, false));
  // sway may take a border's share from the size asked for.
  ASSERT_TRUE(Sway->Command(Window + "resize set 250 200"));
  ASSERT_TRUE(Sway->Command(Window + "move position 10 10"));
  TWaylandWindow Given;
  EXPECT_TRUE(WaitUntil([&] {
    const TImage Shot = Sway->Capture("HEADLESS-1");
    return !Shot.Rgb.empty() && FindWindow(Shot, Face, Given) && Given.Outer.W > 490 && Given.Outer.W <= 500 &&
           Given.Outer.H > 390 && Given.Outer.H <= 400;
  })) << "the window is " << ToString(Given.Outer);
  EXPECT_TRUE(Shows("HEADLESS-1", 2, false, WaitLimit, Given.Outer.W, Given.Outer.H));
}

// The client area: where the face shows, the button inside it.
TRect FaceOf(const TImage& Shot) {
  int Left = Shot.W, Right = -1, Top = Shot.H, Bottom = -1;
  for (int Y = 0; Y < Shot.H; ++Y)
    for (int X = 0; X < Shot.W; ++X)
      if (Shot.At(X, Y) == Face) {
        Left = std::min(Left, X), Right = std::max(Right, X);
        Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
      }
  return Right < 0 ? TRect{} : TRect{Left, Top, Right - Left + 1, Bottom - Top + 1};
}

// kwin offers the fractional scale protocol and the viewporter, and first
// tells the output's scale rounded up to a whole one: the window ends at its
// stored outer size in the output's pixels, its buffer mapped one to one, and
// a click leaves exactly the figure on those pixels.
TEST(WaylandFractional, AtKWinsFractionalScalesTheWindowKeepsItsSizeAndTheFigureIsExact) {
  for (const double Scale : {1.25, 1.5}) {
    SCOPED_TRACE(Scale);
    TKWin KWin(Scale, 1024, 768);
    auto Program = KWin.Start({PARABOLA_PATH});
    std::string Last;
    TRect Client, Button;
    // The button is found while there is no figure, and kept for the figure's check.
    auto Shows = [&](bool Plotted, std::chrono::milliseconds Limit) {
      return WaitUntil([&] {
        const TImage Shot = KWin.Capture();
        Client = FaceOf(Shot);
        if (Client.W != 456 || Client.H != 426) {
          Last = "the client is " + ToString(Client) + " in a picture of " + std::to_string(Shot.W) + "x" +
                 std::to_string(Shot.H);
          return false;
        }
        if (!Plotted) Button = ButtonOf(Shot, TWaylandWindow{Client, Client});
        if (!ScaledButton(Button, Scale)) {
          Last = "the button is " + ToString(Button);
          return false;
        }
        Last = Differences(Crop(Shot, Client), ExpectedClient(Client.W, Client.H, Plotted), Button);
        return Last.empty();
      }, Limit);
    };
    ASSERT_TRUE(Shows(false, WaitLimit)) << Last << "; the program said: " << Program->Stderr();
    // Again until it shows: the seat's pointer may reach the program after the first click.
    WaitUntil([&] {
      KWin.Click((Client.X + Button.X + Button.W / 2) / Scale, (Client.Y + Button.Y + Button.H / 2) / Scale);
      return Shows(true, 2s);
    }, WaitLimit, 0ms);
    EXPECT_TRUE(Shows(true, WaitLimit)) << Last << "; the program said: " << Program->Stderr();
  }
}

}  // namespace
