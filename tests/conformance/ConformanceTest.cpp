// One scenario for every window system at every density it offers: blank
// before a press, exactly the figure on device pixels after it (no blended
// pixel), the error box fitted like the main form, a repaint, a change of
// density while running, each of the desktop's palettes while running, an
// enlarged window, and a clean exit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "Backend.h"
#include "Graphics.h"

namespace {

struct TCase {
  const TBackendEntry* Backend;
  int Ppi;
};

std::vector<TCase> Cases() {
  std::vector<TCase> All;
  for (const TBackendEntry& B : Backends())
    for (int Ppi : B.Densities) All.push_back({&B, Ppi});
  return All;
}

// One the backend offers: 144 where it can, else 192, else any other.
int OtherDensity(const TBackendEntry& Backend, int Ppi) {
  for (int Wanted : {144, 192})
    if (Wanted != Ppi && std::ranges::count(Backend.Densities, Wanted)) return Wanted;
  for (int Offered : Backend.Densities)
    if (Offered != Ppi) return Offered;
  return Ppi;
}

class Conformance : public testing::TestWithParam<TCase> {
protected:
  void SetUp() override {
    try {
      Program = GetParam().Backend->Make();
      Program->Start(GetParam().Ppi);
    } catch (const std::exception& E) {
      FAIL() << E.what();
    }
  }

  // The client area becomes Expected outside the button, as it is then.
  testing::AssertionResult Becomes(const TImage& Expected) {
    std::string Diff;
    WaitUntil([&] {
      const TImage Now = Program->Client();
      Diff = Now.W == Expected.W && Now.H == Expected.H
                 ? Differences(Now, Expected, Program->Button())
                 : "a client area of " + std::to_string(Now.W) + "x" + std::to_string(Now.H);
      return Diff.empty();
    });
    if (Diff.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << Diff << "; the program said: " << Program->Said();
  }
  testing::AssertionResult Blank(int W, int H) { return Becomes(ExpectedClient(W, H, false)); }
  testing::AssertionResult Figure(int W, int H) { return Becomes(ExpectedClient(W, H, true)); }

  // Waits for the button to stand at Where, and says where it is when it does not.
  testing::AssertionResult ButtonAt(const TRect& Where) {
    TRect Now;
    if (WaitUntil([&] { return (Now = Program->Button()) == Where; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the button is at " << ToString(Now) << ", not " << ToString(Where);
  }
  // Waits for the button to leave Where and stay where it went for two looks
  // in a row (a form caught half-way through its refit has not settled);
  // returns that place.
  TRect ButtonLeaves(const TRect& Where) {
    TRect Now = Where, Before;
    WaitUntil([&] {
      Before = std::exchange(Now, Program->Button());
      return Now != Where && Now == Before;
    });
    return Now;
  }
  std::optional<TBoxLook> BoxShows() {
    std::optional<TBoxLook> Box;
    WaitUntil([&] { return (Box = Program->Box()).has_value(); });
    return Box;
  }

  std::unique_ptr<TBackend> Program;
};

TEST_P(Conformance, ExactOnDevicePixelsAndFittedToEveryDensity) {
  const int Ppi = GetParam().Ppi;
  // The first look, once two in a row agree on the client's size and show the
  // button: on a loaded machine a capture may come while the compositor is
  // still drawing, and every later check is measured against this one.
  TImage First, Look;
  TRect Button;
  ASSERT_TRUE(WaitUntil([&] {
    First = std::exchange(Look, Program->Client());
    Button = Program->Button();
    return Look.W > 0 && Look.W == First.W && Look.H == First.H && Button.W > 0;
  })) << "the client area never held still with its button; the program said: " << Program->Said();
  const int W = First.W, H = First.H;
  // The stored button is 25 high at 96 dpi; at the start density it is about
  // as much larger as the density (the text height in the fitted font decides).
  const double Scaled = 25.0 * Ppi / 96;
  EXPECT_NEAR(Button.H, Scaled, 2 + 0.15 * Scaled) << ToString(Button) << ": not fitted to " << Ppi << " dpi";
  EXPECT_TRUE(Blank(W, H)) << "before any press";

  // The first press fails into the error box, fitted at the screen's density.
  Program->Press();
  const std::optional<TBoxLook> Box = BoxShows();
  ASSERT_TRUE(Box) << "no error box; the program said: " << Program->Said();
  if (Program->BoxFollowsDensity()) {
    EXPECT_GE(Box->OK.H, Button.H - 1) << ToString(*Box) << ": its button as the main form's";
  }

  // Taken to 96 dpi and back while the box is up: both forms follow, the box
  // in the main form's proportion, and come back to exactly where they were.
  if (Program->ChangesDensity() && Program->BoxFollowsDensity() && Ppi != 96) {
    Program->ChangeDensity(96);
    const TRect Button96 = ButtonLeaves(Button);
    // As the button: another look, and the same at the next.
    std::optional<TBoxLook> Box96, Before;
    WaitUntil([&] {
      Before = std::exchange(Box96, Program->Box());
      return Box96 && *Box96 != *Box && Box96 == Before;
    });
    ASSERT_TRUE(Box96 && *Box96 != *Box) << "the box did not follow the change to 96 dpi";
    // Each length is rounded, and the box's button grows with its text
    // where that is taller than the stored button: near, not exact.
    const double Ratio = static_cast<double>(Button.H) / Button96.H;
    auto Near = [](double Value) { return 2 + 0.05 * Value; };
    EXPECT_NEAR(Box->OK.H, Box96->OK.H * Ratio, Near(Box->OK.H)) << ToString(*Box) << " against " << ToString(*Box96);
    EXPECT_NEAR(Box->Height, Box96->Height * Ratio, Near(Box->Height))
        << ToString(*Box) << " against " << ToString(*Box96);
    EXPECT_GT(Box->Width, Box96->Width) << ToString(*Box) << " against " << ToString(*Box96);

    Program->ChangeDensity(Ppi);
    EXPECT_TRUE(ButtonAt(Button));
    std::optional<TBoxLook> Back;
    EXPECT_TRUE(WaitUntil([&] { return (Back = Program->Box()) == Box; }))
        << (Back ? ToString(*Back) : "no box") << " against " << ToString(*Box);
  }
  // The dark palette and then the dark contrast theme asked for while the
  // box is up: each time the box is painted afresh, all of its light face in
  // the new one, and at last back in the light palette.
  if (Program->ChangesPalette())
    if (const std::optional<TImage> Light = Program->BoxClient()) {
      const std::uint32_t LightFace = ScreenRgb(clBtnFace);
      for (TPaletteKind Kind : {TPaletteKind::Dark, TPaletteKind::HighContrastDark}) {
        Program->ChangePalette(Kind);
        SetCurrentPalette(Kind);
        const std::uint32_t NewFace = ScreenRgb(clBtnFace);
        std::string Why;
        EXPECT_TRUE(WaitUntil([&] {
          const std::optional<TImage> Now = Program->BoxClient();
          if (!Now || Now->W != Light->W || Now->H != Light->H) {
            Why = "no box of its size in the new face";
            return false;
          }
          std::size_t Left = 0;  // light face pixels not yet in the new face
          for (std::size_t I = 0; I < Light->Rgb.size(); ++I)
            Left += Light->Rgb[I] == LightFace && Now->Rgb[I] != NewFace;
          Why = "the box kept " + std::to_string(Left) + " pixels of its light face";
          return Left == 0;
        })) << Why << " in palette " << static_cast<int>(Kind);
      }
      Program->ChangePalette(TPaletteKind::Light);
      SetCurrentPalette(TPaletteKind::Light);
      EXPECT_TRUE(WaitUntil([&] { return Program->Box() == Box; })) << "the box is not back in the light palette";
    }
  Program->CloseBox();
  ASSERT_TRUE(WaitUntil([&] { return !Program->Box(); })) << "the box is still up";

  Program->Press();
  EXPECT_TRUE(Figure(W, H)) << "after a press";

  if (Program->CoverErases()) {
    Program->Cover();
    EXPECT_TRUE(Blank(W, H)) << "after covering";
    Program->Press();
    EXPECT_TRUE(Figure(W, H)) << "after a press on the repainted window";
  }

  // Each palette the desktop may ask for: the client area is painted afresh
  // in its face, and a press draws exactly the figure on it. The expected
  // pixels are looked up in the palette asked for.
  for (TPaletteKind Kind : {TPaletteKind::Dark, TPaletteKind::HighContrastLight, TPaletteKind::HighContrastDark,
                            TPaletteKind::Light}) {
    if (!Program->ChangesPalette()) break;
    Program->ChangePalette(Kind);
    SetCurrentPalette(Kind);
    EXPECT_TRUE(Blank(W, H)) << "in palette " << static_cast<int>(Kind);
    Program->Press();
    EXPECT_TRUE(Figure(W, H)) << "after a press in palette " << static_cast<int>(Kind);
  }

  // Another density while running: the form refits, the client area starts
  // again as background, and a press is exact there too; back again, the
  // button is where it was.
  if (Program->ChangesDensity()) {
    const int Other = OtherDensity(*GetParam().Backend, Ppi);
    Program->ChangeDensity(Other);
    const TRect Moved = ButtonLeaves(Button);
    EXPECT_NE(Moved, Button) << "the button did not follow " << Other << " dpi";
    EXPECT_TRUE(Blank(W, H)) << "after the change to " << Other << " dpi";
    Program->Press();
    EXPECT_TRUE(Figure(W, H)) << "after a press at " << Other << " dpi";
    Program->ChangeDensity(Ppi);
    EXPECT_TRUE(ButtonAt(Button));
    EXPECT_TRUE(Blank(W, H)) << "after the change back";
    Program->Press();
    EXPECT_TRUE(Figure(W, H));
  }

  // Enlarged, what was drawn stays and the new strips are background; the
  // next press draws the whole figure there.
  const int Wider = W + 300, Taller = H + 100;
  Program->Resize(Wider, Taller);
  TImage Kept = ExpectedClient(Wider, Taller, false);
  const TImage Before = ExpectedClient(W, H, true);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) Kept.At(X, Y) = Before.At(X, Y);
  EXPECT_TRUE(Becomes(Kept)) << "after enlarging";
  Program->Press();
  EXPECT_TRUE(Figure(Wider, Taller)) << "after a press on the enlarged window";

  EXPECT_EQ(Program->Close(), std::optional<int>(0)) << Program->Said();
}

void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Backend->Name << " at " << Case.Ppi << " dpi"; }

std::string CaseName(const testing::TestParamInfo<TCase>& Info) {
  return Info.param.Backend->Name + "_" + std::to_string(Info.param.Ppi) + "dpi";
}

INSTANTIATE_TEST_SUITE_P(Backend, Conformance, testing::ValuesIn(Cases()), CaseName);

}  // namespace

std::string ToString(const TBoxLook& Box) {
  std::ostringstream Out;
  Out << "a box of " << Box.Width << "x" << Box.Height << " with OK at " << ToString(Box.OK);
  return Out.str();
}
