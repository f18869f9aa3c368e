#include "Extended.h"

#include <bit>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

// Kept plus one unit or not, to nearest with ties to even. Dropped holds the
// bits cut off below Kept, its top bit worth half a unit, and Sticky says
// whether any nonzero bits lay further down. Every rounding of the
// arithmetic, to 64 bits or to an integer, is decided here.
UInt128 RoundToNearestEven(std::uint64_t Kept, std::uint64_t Dropped, bool Sticky) {
  const bool Up = Dropped > TopBit || (Dropped == TopBit && (Sticky || (Kept & 1) != 0));
  return UInt128{Kept} + UInt128{Up ? 1u : 0u};
}

}  // namespace

Extended::Extended(std::int32_t Value) : Sign(Value < 0) {
  const auto Magnitude = Value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(Value)
                                   : static_cast<std::uint64_t>(Value);
  if (Magnitude == 0) return;
  const int Shift = std::countl_zero(Magnitude);
  Exp = 63 - Shift;
  Sig = Magnitude << Shift;
}

Extended Extended::FromParts(bool Negative, int Exponent, std::uint64_t Significand) {
  if (Significand == 0) return Extended(Negative, 0, 0);
  if ((Significand & TopBit) == 0 || Exponent < MinExponent || Exponent > MaxExponent)
    throw std::invalid_argument("Extended: significand not normal or exponent out of range");
  return Extended(Negative, Exponent, Significand);
}

Extended Extended::Rounded(bool Negative, int Exponent, UInt128 Significand, bool Sticky) {
  if (Significand == UInt128{}) return Extended(Negative, 0, 0);
  const int Shift = CountLeadingZeros(Significand);
  const UInt128 Normal = Significand << Shift;
  UInt128 Result = RoundToNearestEven(Normal.High, Normal.Low, Sticky);
  Exponent -= Shift;
  if (Result.High != 0) {  // carried out of an all-ones significand
    Result = Result >> 1;
    ++Exponent;
  }
  if (Exponent < MinExponent || Exponent > MaxExponent) [[unlikely]]
    throw std::range_error("Extended: result out of range");
  return Extended(Negative, Exponent, Result.Low);
}

Extended operator*(Extended A, Extended B) {
  const bool Negative = A.Negative() != B.Negative();
  const UInt128 Product = Multiply(A.Significand(), B.Significand());
  return Extended::Rounded(Negative, A.Exponent() + B.Exponent() + 1, Product, false);
}

Extended operator/(Extended A, Extended B) {
  if (B.IsZero()) throw std::domain_error("Extended: division by zero");
  const bool Negative = A.Negative() != B.Negative();
  if (A.IsZero()) return Extended::FromParts(Negative, 0, 0);
  // Scale the dividend so the quotient has exactly 64 bits; one division then
  // gives the significand, and the remainder gives the rest of the quotient
  // as a half bit and a sticky bit below it.
  const std::uint64_t Divisor = B.Significand();
  const bool Smaller = A.Significand() < Divisor;
  const UInt128 Dividend = UInt128{A.Significand()} << (Smaller ? 64 : 63);
  const auto [Quotient, Remainder] = Divide(Dividend, Divisor);  // below 2^64
  const bool HalfOrMore = Remainder >= Divisor - Remainder;
  const bool Inexact = Remainder != 0 && Remainder != Divisor - Remainder;
  const UInt128 Significand{Quotient.Low, (HalfOrMore ? TopBit : 0) | (Inexact ? 1u : 0u)};
  const int Exponent = A.Exponent() - B.Exponent() - (Smaller ? 1 : 0);
  return Extended::Rounded(Negative, Exponent, Significand, false);
}

namespace {

std::int64_t NearestInteger(Extended X) {
  constexpr std::int64_t Invalid = std::numeric_limits<std::int64_t>::min();
  if (X.IsZero()) return 0;
  if (X.Exponent() >= 63) return Invalid;  // only −2^63 fits, and it has the same bits
  // Split the significand at the binary point: the integer part, and the
  // fraction with its half bit on top.
  const std::uint64_t Significand = X.Significand();
  std::uint64_t Integer = 0, Fraction = 0;
  bool Sticky = false;
  if (X.Exponent() >= 0) {
    Integer = Significand >> (63 - X.Exponent());
    Fraction = Significand << (X.Exponent() + 1);
  } else if (X.Exponent() >= -64) {
    const int Shift = -1 - X.Exponent();
    Fraction = Significand >> Shift;
    Sticky = Shift != 0 && (Significand << (64 - Shift)) != 0;
  } else {
    Sticky = true;  // the whole significand lies below the fraction's 64 bits
  }
  const UInt128 Magnitude = RoundToNearestEven(Integer, Fraction, Sticky);
  if (Magnitude >= UInt128{TopBit}) return Invalid;  // likewise
  const auto Value = static_cast<std::int64_t>(Magnitude.Low);
  return X.Negative() ? -Value : Value;
}

}  // namespace

std::int64_t RoundToInt64(Extended X) { return NearestInteger(X); }

std::int32_t Round(Extended X) { return static_cast<std::int32_t>(NearestInteger(X)); }
