// The arithmetic against the x86-64 hardware: the x87 unit, through long double,
// must agree bit for bit on multiply, divide and integer conversion, and
// 113-bit quad precision decides what the correctly rounded sine and cosine are.

#if defined(__x86_64__)

#include "Extended.h"
#include "ExtendedPrint.h"
#include "SineCosine.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

namespace {

constexpr int Trials = 1'000'000;
constexpr std::uint64_t Top = std::uint64_t{1} << 63;
constexpr int Bias = 16383;  // of the 80-bit format's exponent

// The 80-bit layout: the significand with its top bit, then sign and biased exponent.
long double ToLongDouble(const Extended& X) {
  const std::uint64_t Significand = X.Significand();
  const auto SignExponent =
      static_cast<std::uint16_t>((X.Negative() ? 0x8000 : 0) | (X.IsZero() ? 0 : X.Exponent() + Bias));
  long double L = 0;
  std::memcpy(&L, &Significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&L) + 8, &SignExponent, 2);
  return L;
}

Extended FromLongDouble(long double L) {
  std::uint64_t Significand = 0;
  std::uint16_t SignExponent = 0;
  std::memcpy(&Significand, &L, 8);
  std::memcpy(&SignExponent, reinterpret_cast<const unsigned char*>(&L) + 8, 2);
  const bool Negative = (SignExponent & 0x8000) != 0;
  return Extended::FromParts(Negative, Significand == 0 ? 0 : (SignExponent & 0x7FFF) - Bias, Significand);
}

// Operands weighted toward the cases that break rounding: short significands
// make exact ties, ones near all ones or a power of two make carries.
class OperandSource {
public:
  explicit OperandSource(std::uint64_t Seed) : Random(Seed) {}

  Extended Next(int MinExponent, int MaxExponent) {
    const bool Negative = (Random() & 1) != 0;
    const int Exponent = MinExponent + static_cast<int>(Random() % static_cast<std::uint64_t>(MaxExponent - MinExponent + 1));
    const std::uint64_t Kind = Random() % 64;
    std::uint64_t Significand;
    if (Kind == 0) {
      Significand = 0;
    } else if (Kind <= 12) {  // an odd number of at most 8 bits
      const std::uint64_t Odd = 2 * (Random() % (Kind <= 6 ? 4 : 128)) + 1;
      Significand = Odd << std::countl_zero(Odd);
    } else if (Kind <= 24) {
      Significand = ~std::uint64_t{0} - Random() % 16;
    } else if (Kind <= 32) {
      Significand = Top + Random() % 16;
    } else if (Kind <= 40) {  // 32 bits, like a converted integer
      Significand = Top | ((Random() & 0x7FFFFFFF) << 32);
    } else {
      Significand = Top | Random();
    }
    return Extended::FromParts(Negative, Exponent, Significand);
  }

  // A value in [−2^66, 2^66), an exact half in a quarter of the cases that have one.
  Extended NextForRounding() {
    const Extended X = Next(-3, 65);
    std::uint64_t Significand = X.Significand();
    const int HalfBit = 62 - X.Exponent();
    if (!X.IsZero() && HalfBit >= 0 && HalfBit <= 62 && Random() % 4 == 0)
      Significand = (Significand & ~((std::uint64_t{2} << HalfBit) - 1)) | (std::uint64_t{1} << HalfBit);
    return Extended::FromParts(X.Negative(), X.Exponent(), Significand);
  }

private:
  std::mt19937_64 Random;
};

TEST(ExtendedX87Test, MultiplyMatchesTheUnit) {
  OperandSource Source(1);
  for (int T = 0; T < Trials; ++T) {
    const Extended A = Source.Next(-60, 60), B = Source.Next(-60, 60);
    ASSERT_EQ(A * B, FromLongDouble(ToLongDouble(A) * ToLongDouble(B))) << testing::PrintToString(A) << " * "
                                                                         << testing::PrintToString(B);
  }
}

TEST(ExtendedX87Test, DivideMatchesTheUnit) {
  OperandSource Source(2);
  for (int T = 0; T < Trials; ++T) {
    const Extended A = Source.Next(-60, 60), B = Source.Next(-60, 60);
    if (B.IsZero()) continue;
    ASSERT_EQ(A / B, FromLongDouble(ToLongDouble(A) / ToLongDouble(B))) << testing::PrintToString(A) << " / "
                                                                         << testing::PrintToString(B);
  }
}

TEST(ExtendedX87Test, IntegerConversionMatchesTheUnit) {
  OperandSource Source(3);
  for (int T = 0; T < Trials; ++T) {
    const Extended X = Source.NextForRounding();
    const long long Unit = std::llrint(ToLongDouble(X));  // the unit's conversion, in its default rounding
    ASSERT_EQ(RoundToInt64(X), Unit) << testing::PrintToString(X);
    ASSERT_EQ(Round(X), static_cast<std::int32_t>(Unit)) << testing::PrintToString(X);
  }
}

// The correctly rounded 64-bit value of a quad-precision result, or nothing
// when the result lies too near a midpoint for its own error to decide.
std::optional<Extended> CorrectlyRounded(__float128 Exact) {
  const auto Nearest = static_cast<long double>(Exact);
  const long double Infinity = std::numeric_limits<long double>::infinity();
  const __float128 Tolerance = fabsq(Exact) * 0x1p-100;  // sinq and cosq are good to about 2⁻¹¹²
  for (const long double Neighbour : {std::nextafter(Nearest, Infinity), std::nextafter(Nearest, -Infinity)}) {
    const __float128 Midpoint = (static_cast<__float128>(Nearest) + static_cast<__float128>(Neighbour)) / 2;
    if (fabsq(Exact - Midpoint) < Tolerance) return std::nullopt;
  }
  return FromLongDouble(Nearest);
}

bool WithinOneUnit(const Extended& Ours, long double Unit) {
  const long double O = ToLongDouble(Ours), Infinity = std::numeric_limits<long double>::infinity();
  return Unit == O || Unit == std::nextafter(O, Infinity) || Unit == std::nextafter(O, -Infinity);
}

void CheckSineAndCosine(long double X) {
  const Extended Argument = FromLongDouble(X);
  const Extended Sine = Sin(Argument), Cosine = Cos(Argument);
  if (const auto Expected = CorrectlyRounded(sinq(static_cast<__float128>(X)))) {
    ASSERT_EQ(Sine, *Expected) << "sin " << testing::PrintToString(Argument);
  }
  if (const auto Expected = CorrectlyRounded(cosq(static_cast<__float128>(X)))) {
    ASSERT_EQ(Cosine, *Expected) << "cos " << testing::PrintToString(Argument);
  }
  ASSERT_TRUE(WithinOneUnit(Sine, std::sin(X))) << "sin " << testing::PrintToString(Argument);
  ASSERT_TRUE(WithinOneUnit(Cosine, std::cos(X))) << "cos " << testing::PrintToString(Argument);
}

TEST(ExtendedX87Test, SineAndCosineAreCorrectlyRoundedOverTheDomain) {
  constexpr int Cells = 50'000;
  std::mt19937_64 Random(4);
  std::uniform_real_distribution<long double> Within(0, 1);
  for (int C = 0; C < Cells; ++C) {  // one point in each cell across [−1.5, 1.5]
    const long double X = -1.5L + 3.0L * (C + Within(Random)) / Cells;
    CheckSineAndCosine(std::fmin(std::fmax(X, -1.5L), 1.5L));
    if (HasFatalFailure()) return;
  }
  for (int C = 0; C < 5'000; ++C) {  // small arguments, down to the tiny
    const long double X = std::ldexp(1 + Within(Random), -static_cast<int>(Random() % 70) - 1);
    CheckSineAndCosine(Random() % 2 ? X : -X);
    if (HasFatalFailure()) return;
  }
  CheckSineAndCosine(1.5L);
  CheckSineAndCosine(-1.5L);
}

TEST(ExtendedX87Test, SineAndCosineAreCorrectlyRoundedAroundTheFiguresAngles) {
  const long double A = ToLongDouble(Extended::FromParts(true, 0, 0x860A91C16B9B2C24));
  const long double B = ToLongDouble(Extended::FromParts(false, -1, 0x860A91C16B9B2C24));
  for (const long double Angle : {A, B}) {
    long double Up = Angle, Down = Angle;
    for (int Step = 0; Step < 4096; ++Step) {
      CheckSineAndCosine(Up);
      CheckSineAndCosine(Down);
      if (HasFatalFailure()) return;
      Up = std::nextafter(Up, 2.0L);
      Down = std::nextafter(Down, -2.0L);
    }
  }
}

}  // namespace

#endif
