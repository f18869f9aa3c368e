#include "UInt128.h"

namespace {

constexpr std::uint64_t LowMask = 0xFFFFFFFF;

// One quotient digit in base 2^32 of a three-digit remainder by a normalised
// two-digit divisor: guessed from the remainder's top two digits and the
// divisor's top digit, the guess is at most two too large (Knuth's theorem B),
// and checking it against the next digit of each finds the right one.
std::uint64_t QuotientDigit(std::uint64_t Top, std::uint64_t Next, std::uint64_t DivisorHigh, std::uint64_t DivisorLow) {
  std::uint64_t Digit = Top / DivisorHigh;
  std::uint64_t Rest = Top - Digit * DivisorHigh;
  while (Digit > LowMask || Digit * DivisorLow > ((Rest << 32) | Next)) {
    --Digit;
    Rest += DivisorHigh;
    if (Rest > LowMask) break;  // the check's product can no longer exceed it
  }
  return Digit;
}

// (High·2^64 + Low) / Divisor where High < Divisor, so that the quotient fits
// in 64 bits: long division in base 2^32, two digits of quotient.
UInt128Division DivideNarrow(std::uint64_t High, std::uint64_t Low, std::uint64_t Divisor) {
  if (Divisor <= LowMask) {
    // A one-digit divisor: each step divides a number below Divisor·2^32 and so fits the 64-bit division.
    const std::uint64_t Upper = (High << 32) | (Low >> 32);
    const std::uint64_t Lower = ((Upper % Divisor) << 32) | (Low & LowMask);
    return {((Upper / Divisor) << 32) | (Lower / Divisor), Lower % Divisor};
  }
  // Normalised so that the divisor's top bit is set, which bounds each guess.
  const int Shift = std::countl_zero(Divisor);
  const std::uint64_t D = Divisor << Shift;
  const std::uint64_t DHigh = D >> 32, DLow = D & LowMask;
  const std::uint64_t Top = Shift == 0 ? High : (High << Shift) | (Low >> (64 - Shift));
  const std::uint64_t Bottom = Low << Shift;
  const std::uint64_t Next1 = Bottom >> 32, Next0 = Bottom & LowMask;

  const std::uint64_t Q1 = QuotientDigit(Top, Next1, DHigh, DLow);
  // The partial remainder is below D, so taking it modulo 2^64 loses nothing.
  const std::uint64_t Middle = (Top << 32) + Next1 - Q1 * D;
  const std::uint64_t Q0 = QuotientDigit(Middle, Next0, DHigh, DLow);
  const std::uint64_t Remainder = (Middle << 32) + Next0 - Q0 * D;
  return {(Q1 << 32) | Q0, Remainder >> Shift};
}

}  // namespace

UInt128Division Divide(const UInt128& Dividend, std::uint64_t Divisor) {
  if (Dividend.High < Divisor) return DivideNarrow(Dividend.High, Dividend.Low, Divisor);
  const UInt128Division Lower = DivideNarrow(Dividend.High % Divisor, Dividend.Low, Divisor);
  return {{Dividend.High / Divisor, Lower.Quotient.Low}, Lower.Remainder};
}
