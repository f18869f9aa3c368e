#include "PlotFigure.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int Steps = 201;

std::vector<TPixelWrite> Plot() {
  TRecordingCanvas Canvas;
  PlotFigure(Canvas);
  return Canvas.Writes();
}

TPixelWrite Axis(const std::vector<TPixelWrite>& Writes, int I) { return Writes[static_cast<std::size_t>(2 * I)]; }
TPixelWrite Curve(const std::vector<TPixelWrite>& Writes, int I) { return Writes[static_cast<std::size_t>(2 * I + 1)]; }

// floor(√N) for small N.
int IntegerSqrt(int N) {
  int R = 0;
  while ((R + 1) * (R + 1) <= N) ++R;
  return R;
}

// round(N·√3/2): N·√3 is irrational for N > 0, so no tie arises and the
// result is floor((floor(N·√3) + 1)/2).
int RoundHalfSqrt3(int N) { return (IntegerSqrt(3 * N * N) + 1) / 2; }

TEST(PlotFigureTest, WritesRedThenGreenAtEachStep) {
  const auto Writes = Plot();
  ASSERT_EQ(Writes.size(), 2u * Steps);
  for (int I = 0; I < Steps; ++I) {
    EXPECT_EQ(Axis(Writes, I).Color, clRed) << I;
    EXPECT_EQ(Curve(Writes, I).Color, clGreen) << I;
  }
}

TEST(PlotFigureTest, MatchesTheSelectedSteps) {
  const struct { int I, AxisX, AxisY, CurveX, CurveY; } Cases[] = {
      {0, 200, 200, 200, 200},   {20, 210, 183, 213, 185},  {40, 220, 165, 234, 173},
      {60, 230, 148, 261, 166},  {85, 242, 126, 304, 162},  {100, 250, 113, 337, 163},
      {140, 270, 79, 440, 177},  {160, 280, 61, 502, 189},  {200, 300, 27, 646, 227},
  };
  const auto Writes = Plot();
  ASSERT_EQ(Writes.size(), 2u * Steps);
  for (const auto& C : Cases) {
    EXPECT_EQ(Axis(Writes, C.I), (TPixelWrite{C.AxisX, C.AxisY, clRed})) << C.I;
    EXPECT_EQ(Curve(Writes, C.I), (TPixelWrite{C.CurveX, C.CurveY, clGreen})) << C.I;
  }
}

// Every step against the geometry done in integers: the axis at 60° with
// cos a just below a half, so odd steps round AxisX down; the curve's
// offset rounded first, its sine just above a half, so odd Offsets round
// CurveY up.
TEST(PlotFigureTest, EveryStepFollowsTheGeometry) {
  const auto Writes = Plot();
  ASSERT_EQ(Writes.size(), 2u * Steps);
  for (int I = 0; I < Steps; ++I) {
    const int Offset = (I * I + 50) / 100;  // I·I/100 never ends in exactly a half
    const TPixelWrite A = Axis(Writes, I), C = Curve(Writes, I);
    EXPECT_EQ(A.X, 200 + I / 2) << I;
    EXPECT_EQ(A.Y, 200 - RoundHalfSqrt3(I)) << I;
    EXPECT_EQ(C.X - A.X, RoundHalfSqrt3(Offset)) << I;
    EXPECT_EQ(C.Y - A.Y, (Offset + 1) / 2) << I;
  }
}

TEST(PlotFigureTest, FirstEightAxisPixelsEndGreen) {
  const std::pair<int, int> Green[] = {{200, 200}, {200, 199}, {201, 198}, {201, 197},
                                       {202, 197}, {202, 196}, {203, 195}, {203, 194}};
  TBitmapCanvas Canvas(700, 250, clWhite);
  PlotFigure(Canvas);
  for (const auto& [X, Y] : Green) EXPECT_EQ(TColor(Canvas.Pixels(X, Y)), clGreen) << X << ", " << Y;
  EXPECT_EQ(TColor(Canvas.Pixels(204, 193)), clRed);
}

TEST(PlotFigureTest, AxisCovers189DistinctPixels) {
  const auto Writes = Plot();
  std::set<std::pair<int, int>> Pixels;
  for (int I = 0; I < Steps; ++I) Pixels.insert({Axis(Writes, I).X, Axis(Writes, I).Y});
  EXPECT_EQ(Pixels.size(), 189u);
}

TEST(PlotFigureTest, CurveSpansItsRange) {
  const auto Writes = Plot();
  int HighestY = 1000, LowestY = 0, RightmostX = 0;
  for (int I = 0; I < Steps; ++I) {
    HighestY = std::min(HighestY, Curve(Writes, I).Y);
    LowestY = std::max(LowestY, Curve(Writes, I).Y);
    RightmostX = std::max(RightmostX, Curve(Writes, I).X);
  }
  EXPECT_EQ(HighestY, 162);
  EXPECT_EQ(LowestY, 227);
  EXPECT_EQ(RightmostX, 646);
}

// The stored window is 456 wide; its client area ends before the curve does.
TEST(PlotFigureTest, NarrowCanvasKeepsWhatFitsAndDropsTheRest) {
  TBitmapCanvas Full(700, 250, clWhite), Narrow(441, 250, clWhite);
  PlotFigure(Full);
  ASSERT_NO_THROW(PlotFigure(Narrow));
  for (int Y = 0; Y < 250; ++Y)
    for (int X = 0; X < 441; ++X) ASSERT_EQ(TColor(Narrow.Pixels(X, Y)), TColor(Full.Pixels(X, Y))) << X << ", " << Y;
  EXPECT_EQ(TColor(Narrow.Pixels(440, 177)), clGreen);  // step 140, the last to fit
}

TEST(PlotFigureTest, PressingTwiceWritesTheSameSequence) {
  TRecordingCanvas Canvas;
  PlotFigure(Canvas);
  PlotFigure(Canvas);
  const auto& Writes = Canvas.Writes();
  ASSERT_EQ(Writes.size(), 4u * Steps);
  EXPECT_TRUE(std::equal(Writes.begin(), Writes.begin() + 2 * Steps, Writes.begin() + 2 * Steps));
}

}  // namespace
