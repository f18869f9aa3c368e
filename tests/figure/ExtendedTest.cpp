// Hand-picked cases of the arithmetic, with the expected bits worked out by hand.

#include "Extended.h"
#include "ExtendedPrint.h"
#include "SineCosine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// A value is Significand·2^(Exponent − 63) and a nonzero one has this bit set, so Top with
// exponent 0 is 1.
constexpr std::uint64_t Top = std::uint64_t{1} << 63;
constexpr std::uint64_t AllOnes = ~std::uint64_t{0};
// The result for anything out of range. It has the same bits as a genuine −2^63, so the result
// alone cannot tell the two apart.
constexpr std::int64_t Invalid = std::numeric_limits<std::int64_t>::min();

// Builds the exact bits with no rounding: Plus(6, 0xC8 followed by zeros) is 200/128·64 = 100.
Extended Plus(int Exponent, std::uint64_t Significand) { return Extended::FromParts(false, Exponent, Significand); }
Extended Minus(int Exponent, std::uint64_t Significand) { return Extended::FromParts(true, Exponent, Significand); }
Extended Negated(const Extended& X) { return Extended::FromParts(!X.Negative(), X.Exponent(), X.Significand()); }

const Extended Pi = Plus(1, 0xC90FDAA22168C235);

TEST(ExtendedTest, ConvertsIntegersExactly) {
  // The smallest int32 is here because its magnitude, 2^31, does not fit in an int32, so negating
  // it in 32 bits would overflow.
  const struct { std::int32_t Value; Extended Expected; } Cases[] = {
      {0, Extended()},
      {1, Plus(0, Top)},
      {-1, Minus(0, Top)},
      {3, Plus(1, 0xC000000000000000)},
      {100, Plus(6, 0xC800000000000000)},
      {360, Plus(8, 0xB400000000000000)},
      {std::numeric_limits<std::int32_t>::max(), Plus(30, 0xFFFFFFFE00000000)},
      {std::numeric_limits<std::int32_t>::min(), Minus(31, Top)},
  };
  for (const auto& C : Cases) EXPECT_EQ(Extended(C.Value), C.Expected) << C.Value;
}

TEST(ExtendedTest, MultipliesRoundingToNearestEven) {
  // In the last case rounding up turns 64 ones into 2^64, so the significand becomes Top again and
  // the exponent rises by one.
  const struct { const char* Name; Extended A, B, Product; } Cases[] = {
      {"signs", Extended(-1), Extended(1), Minus(0, Top)},
      {"zero keeps the sign", Extended(-1), Extended(0), Minus(0, 0)},
      // (2^63 + 1)·3 = 2^64 + 2^63 + 3: one bit dropped, exactly half, odd below.
      {"tie goes up to even", Plus(63, Top + 1), Extended(3), Plus(64, 0xC000000000000002)},
      // (2^63 + 3)·3 = 2^64 + 2^63 + 9: exactly half, even below.
      {"tie stays at even", Plus(63, Top + 3), Extended(3), Plus(64, 0xC000000000000004)},
      // (2^63 + 1)·5 and (2^63 + 3)·5 drop two bits, 01 and 11.
      {"below half goes down", Plus(63, Top + 1), Extended(5), Plus(65, 0xA000000000000001)},
      {"above half goes up", Plus(63, Top + 3), Extended(5), Plus(65, 0xA000000000000004)},
      // (2^64 − 2)·(2^63 + 1) = 2^127 − 2: all ones above the rounding point.
      {"carry out of all ones", Plus(0, AllOnes - 1), Plus(0, Top + 1), Plus(1, Top)},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(C.A * C.B, C.Product) << C.Name;
    EXPECT_EQ(C.B * C.A, C.Product) << C.Name;
  }
}

TEST(ExtendedTest, DividesRoundingToNearestEven) {
  // There is no tie here because none can occur: a quotient exactly halfway would need 65
  // significant bits, and multiplied back by the divisor it could not fit a 64-bit dividend. For
  // 1/3 the dropped bits begin 10 and then 1, above half; for 1/7 they begin 00.
  const struct { const char* Name; Extended A, B, Quotient; } Cases[] = {
      {"exact", Extended(40000), Extended(100), Extended(400)},
      {"signs", Extended(-6), Extended(3), Extended(-2)},
      {"zero keeps the sign", Extended(0), Extended(-5), Minus(0, 0)},
      {"1/3 goes up", Extended(1), Extended(3), Plus(-2, 0xAAAAAAAAAAAAAAAB)},
      {"1/7 goes down", Extended(1), Extended(7), Plus(-3, 0x9249249249249249)},
      // 1/(2 − 2⁻⁶³) = 0.5 + 2⁻⁶⁵ + 2⁻¹²⁹ + …: just above half a unit.
      {"just above half", Extended(1), Plus(0, AllOnes), Plus(-1, Top + 1)},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.A / C.B, C.Quotient) << C.Name;
}

TEST(ExtendedTest, ComputesTheFiguresAnglesExactly) {
  // The product with Pi is rounded before the division, so the order of the operations is part of
  // the expected bits. The results are close to −π/3 and π/6, which is why they share a
  // significand and differ by one in exponent.
  EXPECT_EQ(Extended(-120) * Pi / Extended(360), Minus(0, 0x860A91C16B9B2C24));
  EXPECT_EQ(Extended(60) * Pi / Extended(360), Plus(-1, 0x860A91C16B9B2C24));
}

TEST(ExtendedTest, RoundsToIntegersToNearestEven) {
  // "Just below a half" catches an implementation that adds 0.5 in the same precision and
  // truncates, since that sum can round up to 1. At the upper end, 2^63 − 0.5 lies between an odd
  // and an even integer; the even one is 2^63, which no longer fits.
  const struct { const char* Name; Extended X; std::int64_t Expected; } Cases[] = {
      {"0.5", Plus(-1, Top), 0},
      {"1.5", Plus(0, 0xC000000000000000), 2},
      {"2.5", Plus(1, 0xA000000000000000), 2},
      {"-0.5", Minus(-1, Top), 0},
      {"-1.5", Minus(0, 0xC000000000000000), -2},
      {"-2.5", Minus(1, 0xA000000000000000), -2},
      {"just below a half", Plus(-2, AllOnes), 0},
      {"just above a half", Plus(-1, Top + 1), 1},
      {"tiny", Plus(-100, Top), 0},
      {"-0", Minus(0, 0), 0},
      {"2^63 - 1", Plus(62, AllOnes - 1), std::numeric_limits<std::int64_t>::max()},
      {"-2^63", Minus(63, Top), std::numeric_limits<std::int64_t>::min()},
      {"2^63 - 0.5 ties up out of range", Plus(62, AllOnes), Invalid},
      {"2^63", Plus(63, Top), Invalid},
      {"largest", Plus(Extended::MaxExponent, AllOnes), Invalid},
  };
  for (const auto& C : Cases) EXPECT_EQ(RoundToInt64(C.X), C.Expected) << C.Name;
}

TEST(ExtendedTest, RoundKeepsTheLow32Bits) {
  // The 64-bit result is cut, not clamped: 2^31 has just bit 31 set, which reads as the smallest
  // int32.
  EXPECT_EQ(Round(Plus(31, Top)), std::numeric_limits<std::int32_t>::min());  // 2^31
  // At exponent 32 one unit of the significand is 2^-31, so 3 << 31 adds exactly 3.
  EXPECT_EQ(Round(Plus(32, Top + (std::uint64_t{3} << 31))), 3);  // 2^32 + 3
  EXPECT_EQ(Round(Minus(0, 0xC000000000000000)), -2);
}

TEST(ExtendedTest, SineAndCosineAreCorrectlyRounded) {
  // The rounded angles of the figure from the test above. B lies slightly above π/6 and A is twice
  // as far from −π/3, so sin b is not exactly 0.5, and sin a and cos b differ in their last digit.
  const Extended A = Minus(0, 0x860A91C16B9B2C24), B = Plus(-1, 0x860A91C16B9B2C24);
  // For the tiny case, x = 2^-40, the next sine term x³/6 is about 2^-83 of x and x²/2 is 2^-81,
  // both far below half a unit, so the results are x and 1.
  const struct { const char* Name; Extended X, Sine, Cosine; } Cases[] = {
      {"zero", Extended(), Extended(), Extended(1)},
      {"-0", Minus(0, 0), Minus(0, 0), Extended(1)},
      {"tiny", Plus(-40, Top), Plus(-40, Top), Extended(1)},
      // The figure's angles: sin b is 0.71 units above a half, cos a 2.84 (smaller) units below.
      {"b", B, Plus(-1, Top + 1), Plus(-1, 0xDDB3D742C265539D)},
      {"a", A, Minus(-1, 0xDDB3D742C265539E), Plus(-2, 0xFFFFFFFFFFFFFFFD)},
      {"1", Extended(1), Plus(-1, 0xD76AA47848677021), Plus(-1, 0x8A51407DA8345C92)},
      {"1.5", Plus(0, 0xC000000000000000), Plus(-1, 0xFF5BD4D9636C56F3), Plus(-4, 0x90DEAA7E2FCD3A20)},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Sin(C.X), C.Sine) << C.Name;
    EXPECT_EQ(Cos(C.X), C.Cosine) << C.Name;
    // Rounding to nearest treats both signs alike, so sine stays odd and cosine even down to the
    // last bit.
    EXPECT_EQ(Sin(Negated(C.X)), Negated(C.Sine)) << C.Name;
    EXPECT_EQ(Cos(Negated(C.X)), C.Cosine) << C.Name;
  }
}

TEST(ExtendedTest, RefusesWhatItDoesNotRepresent) {
  EXPECT_THROW(Extended(1) / Extended(0), std::domain_error);
  // A nonzero significand without its top bit is refused, while an all-zero one is accepted as
  // zero.
  EXPECT_THROW(Plus(0, 0x4000000000000000), std::invalid_argument);
  EXPECT_THROW(Plus(Extended::MaxExponent + 1, Top), std::invalid_argument);
  // Parts out of range are an invalid argument, but a result out of range is a range error.
  // Underflow throws too, rather than giving zero.
  EXPECT_THROW(Plus(Extended::MaxExponent, Top) * Extended(2), std::range_error);
  EXPECT_THROW(Plus(Extended::MinExponent, Top) / Extended(2), std::range_error);
  // One unit above 1.5, which itself is still accepted in the table above.
  EXPECT_THROW(Sin(Plus(0, 0xC000000000000001)), std::domain_error);
  EXPECT_THROW(Cos(Extended(-2)), std::domain_error);
}

}  // namespace
