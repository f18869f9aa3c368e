#pragma once
// Floating point with a 64-bit significand, done in integers so that every
// compiler and CPU gives the same bits. Finite values and signed zero only:
// no infinities, NaNs or subnormals.

#include "UInt128.h"

#include <cstdint>

class Extended {
public:
  // Normal exponents of the 80-bit format; a result beyond them throws std::range_error.
  static constexpr int MinExponent = -16382;
  static constexpr int MaxExponent = 16383;

  // +0.
  constexpr Extended() = default;
  // Exact.
  explicit Extended(std::int32_t Value);

  // ±Significand·2^(Exponent−63): Significand has its top bit set (or is zero,
  // giving a signed zero) and Exponent lies in [MinExponent, MaxExponent];
  // anything else throws std::invalid_argument.
  static Extended FromParts(bool Negative, int Exponent, std::uint64_t Significand);

  // ±(Significand + d)·2^(Exponent−127) rounded to nearest, ties to even, where
  // 0 ≤ d < 1 and Sticky says whether d > 0. With Sticky, Significand must
  // reach above its low 64 bits, so that d lies entirely below the rounding point.
  static Extended Rounded(bool Negative, int Exponent, UInt128 Significand, bool Sticky);

  bool Negative() const { return Sign; }
  // The unbiased exponent: a nonzero value lies in [2^Exponent, 2^(Exponent+1)).
  int Exponent() const { return Exp; }
  std::uint64_t Significand() const { return Sig; }
  bool IsZero() const { return Sig == 0; }

  // Same bits, so +0 and −0 differ.
  friend bool operator==(const Extended&, const Extended&) = default;

private:
  constexpr Extended(bool Negative, int Exponent, std::uint64_t Significand)
      : Sign(Negative), Exp(Exponent), Sig(Significand) {}

  bool Sign = false;
  int Exp = 0;
  std::uint64_t Sig = 0;
};

// Both rounded to nearest, ties to even. Division by zero throws std::domain_error.
Extended operator*(Extended A, Extended B);
Extended operator/(Extended A, Extended B);

// The nearest integer, ties to even. Beyond the 64-bit range the result is
// INT64_MIN, the bit pattern the x87 unit stores for an invalid conversion.
std::int64_t RoundToInt64(Extended X);
// The low 32 bits of RoundToInt64: the figure's round().
std::int32_t Round(Extended X);
