#include "PlotFigure.h"

#include "Extended.h"
#include "SineCosine.h"

namespace {

constexpr std::int32_t X0 = 200;
constexpr std::int32_t Y0 = 200;
constexpr std::int32_t Alpha = 30;
constexpr std::int32_t LastStep = 200;
// Single-precision constants in the formula; small integers, so converting
// the integers gives the same values.
constexpr std::int32_t ParabolaDivisor = 100;
constexpr std::int32_t DegreeDivisor = 360;

}  // namespace

void PlotFigure(TCanvas& Canvas) {
  // π rounded to a 64-bit significand, just above π.
  const Extended Pi = Extended::FromParts(false, 1, 0xC90FDAA22168C235);
  // The angles, and so their sines and cosines, are the same at every step.
  const Extended A = Extended((Alpha - 90) * 2) * Pi / Extended(DegreeDivisor);
  const Extended B = Extended(Alpha * 2) * Pi / Extended(DegreeDivisor);
  // a lies just beyond −60°, so cos a is just below one half (0.5 − 3·2⁻⁶⁵)
  // and AxisX rounds down at every odd step. sin b rounds to 0.5 + 2⁻⁶⁴, so at
  // every odd Offset CurveY takes the larger of the two integers, not the even one.
  const Extended CosA = Cos(A), SinA = Sin(A), CosB = Cos(B), SinB = Sin(B);
  const Extended Divisor(ParabolaDivisor);

  for (std::int32_t I = 0; I <= LastStep; ++I) {
    const Extended Step(I);
    const std::int32_t Offset = Round(Extended(I * I) / Divisor);
    const std::int32_t AxisX = Round(CosA * Step) + X0;
    const std::int32_t AxisY = Round(SinA * Step) + Y0;
    const Extended Along(Offset);
    const std::int32_t CurveX = Round(CosB * Along) + AxisX;
    const std::int32_t CurveY = Round(SinB * Along) + AxisY;
    Canvas.Pixels(AxisX, AxisY) = clRed;
    Canvas.Pixels(CurveX, CurveY) = clGreen;
  }
  Canvas.Describe(FigureDescription, {{clRed, AxisName}, {clGreen, CurveName}});
}
