#include "Extended.h"

#include <bit>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

int CountLeadingZeros(Wide Value) {
  const auto High = static_cast<std::uint64_t>(Value >> 64);
  return High != 0 ? std::countl_zero(High) : 64 + std::countl_zero(static_cast<std::uint64_t>(Value));
}

// Value shifted right by Count (at least 1) and rounded to nearest, ties to
// even. Sticky says that the exact value lies strictly above Value, by less
// than one unit of its lowest bit. Every rounding of the arithmetic, to 64
// bits or to an integer, is this one.
Wide ShiftRightRoundEven(Wide Value, unsigned Count, bool Sticky) {
  if (Count > 128) return 0;  // all of it lies below one half
  const Wide Kept = Count == 128 ? 0 : Value >> Count;
  const Wide Half = Wide{1} << (Count - 1);
  const Wide Dropped = Value & ((Half << 1) - 1);  // wraps to all ones at Count 128
  const bool Up = Dropped > Half || (Dropped == Half && (Sticky || (Kept & 1) != 0));
  return Kept + (Up ? 1 : 0);
}

}  // namespace

Extended::Extended(std::int32_t Value) {
  const auto Magnitude = Value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(Value)
                                   : static_cast<std::uint64_t>(Value);
  *this = Rounded(Value < 0, 127, Magnitude, false);
}

Extended Extended::FromParts(bool Negative, int Exponent, std::uint64_t Significand) {
  if (Significand != 0 && ((Significand & TopBit) == 0 || Exponent < MinExponent || Exponent > MaxExponent))
    throw std::invalid_argument("Extended: significand not normal or exponent out of range");
  Extended X;
  X.Sign = Negative;
  X.Exp = Significand == 0 ? 0 : Exponent;
  X.Sig = Significand;
  return X;
}

Extended Extended::Rounded(bool Negative, int Exponent, Wide Significand, bool Sticky) {
  if (Significand == 0) return FromParts(Negative, 0, 0);
  const int Shift = CountLeadingZeros(Significand);
  Wide Result = ShiftRightRoundEven(Significand << Shift, 64, Sticky);
  Exponent -= Shift;
  if (Result >> 64 != 0) {  // carried out of an all-ones significand
    Result >>= 1;
    ++Exponent;
  }
  if (Exponent < MinExponent || Exponent > MaxExponent)
    throw std::range_error("Extended: result out of range");
  return FromParts(Negative, Exponent, static_cast<std::uint64_t>(Result));
}

Extended operator*(const Extended& A, const Extended& B) {
  const bool Negative = A.Negative() != B.Negative();
  const Wide Product = Wide{A.Significand()} * B.Significand();
  return Extended::Rounded(Negative, A.Exponent() + B.Exponent() + 1, Product, false);
}

Extended operator/(const Extended& A, const Extended& B) {
  if (B.IsZero()) throw std::domain_error("Extended: division by zero");
  const bool Negative = A.Negative() != B.Negative();
  if (A.IsZero()) return Extended::FromParts(Negative, 0, 0);
  // Scale the dividend so the quotient has exactly 64 bits; one division then
  // gives the significand, and the remainder gives the rest of the quotient
  // as a half bit and a sticky bit below it.
  const std::uint64_t Divisor = B.Significand();
  const bool Smaller = A.Significand() < Divisor;
  const Wide Dividend = Wide{A.Significand()} << (Smaller ? 64 : 63);
  const auto Quotient = static_cast<std::uint64_t>(Dividend / Divisor);
  const auto Remainder = static_cast<std::uint64_t>(Dividend % Divisor);
  const bool HalfOrMore = Remainder >= Divisor - Remainder;
  const bool Inexact = Remainder != 0 && Remainder != Divisor - Remainder;
  const Wide Significand = (Wide{Quotient} << 64) | (HalfOrMore ? TopBit : 0) | (Inexact ? 1 : 0);
  const int Exponent = A.Exponent() - B.Exponent() - (Smaller ? 1 : 0);
  return Extended::Rounded(Negative, Exponent, Significand, false);
}

std::int64_t RoundToInt64(const Extended& X) {
  constexpr std::int64_t Invalid = std::numeric_limits<std::int64_t>::min();
  if (X.IsZero()) return 0;
  if (X.Exponent() >= 63) return Invalid;  // only −2^63 fits, and it has the same bits
  // The significand sits 64 bits up, so that Count is at least 1.
  const auto Count = static_cast<unsigned>(64 + 63 - X.Exponent());
  const Wide Magnitude = ShiftRightRoundEven(Wide{X.Significand()} << 64, Count, false);
  if (Magnitude >= Wide{TopBit}) return Invalid;  // likewise
  const auto Value = static_cast<std::int64_t>(Magnitude);
  return X.Negative() ? -Value : Value;
}

std::int32_t Round(const Extended& X) {
  return static_cast<std::int32_t>(RoundToInt64(X));
}
