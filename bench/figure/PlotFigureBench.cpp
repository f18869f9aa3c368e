// The figure's cost: PlotFigure beside the same plot done the plain way in
// x87 long double with a sine and cosine per step, beside the bare 402
// writes; and one sine and one cosine of the figure's angles.

#include "Extended.h"
#include "PlotFigure.h"
#include "SineCosine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Takes each write and keeps nothing, so the plot's own work is what is timed.
class TDiscardingCanvas : public TCanvas {
protected:
  void SetPixel(int X, int Y, TColor Color) override {
    benchmark::DoNotOptimize(X);
    benchmark::DoNotOptimize(Y);
    benchmark::DoNotOptimize(Color);
  }
  TColor GetPixel(int, int) override { return clBtnFace; }
};

struct TWrite {
  int X, Y;
  TColor Color;
};

class TCollectingCanvas : public TCanvas {
public:
  std::vector<TWrite> Writes;

protected:
  void SetPixel(int X, int Y, TColor Color) override { Writes.push_back({X, Y, Color}); }
  TColor GetPixel(int, int) override { return clBtnFace; }
};

// The figure as one would write it with long double at hand, step by step.
// Unless Alpha is hidden from it, the compiler works the sines out itself
// and leaves none to run.
template <bool HideAlpha>
void PlotFigureLongDouble(TCanvas& Canvas) {
  const std::int32_t X0 = 200, Y0 = 200;
  std::int32_t Alpha = 30;
  if constexpr (HideAlpha) benchmark::DoNotOptimize(Alpha);
  const long double Pi = 0xC90FDAA22168C235p-62L;
  for (std::int32_t I = 0; I <= 200; ++I) {
    const auto Offset = static_cast<std::int32_t>(std::llrint(static_cast<long double>(I * I) / 100.0f));
    const long double A = static_cast<long double>((Alpha - 90) * 2) * Pi / 360.0f;
    const std::int32_t AxisX = static_cast<std::int32_t>(std::llrint(std::cos(A) * I)) + X0;
    const std::int32_t AxisY = static_cast<std::int32_t>(std::llrint(std::sin(A) * I)) + Y0;
    const long double B = static_cast<long double>(Alpha * 2) * Pi / 360.0f;
    const std::int32_t CurveX = static_cast<std::int32_t>(std::llrint(std::cos(B) * Offset)) + AxisX;
    const std::int32_t CurveY = static_cast<std::int32_t>(std::llrint(std::sin(B) * Offset)) + AxisY;
    Canvas.Pixels(AxisX, AxisY) = clRed;
    Canvas.Pixels(CurveX, CurveY) = clGreen;
  }
}

void BM_PlotFigure(benchmark::State& State) {
  TDiscardingCanvas Canvas;
  for (auto _ : State) PlotFigure(Canvas);
}
BENCHMARK(BM_PlotFigure);

// Sines and cosines run at every step, as written.
void BM_PlotFigureLongDouble(benchmark::State& State) {
  TDiscardingCanvas Canvas;
  for (auto _ : State) PlotFigureLongDouble<true>(Canvas);
}
BENCHMARK(BM_PlotFigureLongDouble);

// The same with the angles folded at compile time: the plot's bare arithmetic.
void BM_PlotFigureLongDoubleFolded(benchmark::State& State) {
  TDiscardingCanvas Canvas;
  for (auto _ : State) PlotFigureLongDouble<false>(Canvas);
}
BENCHMARK(BM_PlotFigureLongDoubleFolded);

void BM_WritePrecomputedPixels(benchmark::State& State) {
  TCollectingCanvas Figure;
  PlotFigure(Figure);
  TDiscardingCanvas Canvas;
  for (auto _ : State)
    for (const TWrite& W : Figure.Writes) Canvas.Pixels(W.X, W.Y) = W.Color;
}
BENCHMARK(BM_WritePrecomputedPixels);

void BM_Sin(benchmark::State& State) {
  Extended B = Extended::FromParts(false, -1, 0x860A91C16B9B2C24);
  for (auto _ : State) {
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(Sin(B));
  }
}
BENCHMARK(BM_Sin);

void BM_Cos(benchmark::State& State) {
  Extended A = Extended::FromParts(true, 0, 0x860A91C16B9B2C24);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(Cos(A));
  }
}
BENCHMARK(BM_Cos);

}  // namespace

BENCHMARK_MAIN();
