#pragma once
// A 128-bit unsigned integer in two 64-bit halves, in standard C++ alone, so
// that the arithmetic builds the same on 32-bit CPUs and with any compiler.
// Values wrap modulo 2^128, as unsigned integers do. The small operations are
// defined here so that they inline into the arithmetic's inner loops.

#include <bit>
#include <compare>
#include <cstdint>

struct UInt128 {
  // Declared high half first, so that the defaulted comparison orders by value.
  std::uint64_t High = 0;
  std::uint64_t Low = 0;

  constexpr UInt128() = default;
  // Implicit, as widening between the built-in unsigned types is.
  constexpr UInt128(std::uint64_t Value) : Low(Value) {}
  constexpr UInt128(std::uint64_t HighHalf, std::uint64_t LowHalf) : High(HighHalf), Low(LowHalf) {}

  friend constexpr bool operator==(const UInt128&, const UInt128&) = default;
  friend constexpr std::strong_ordering operator<=>(const UInt128&, const UInt128&) = default;
};

// The full product of two 64-bit values, from four 32-bit products.
constexpr UInt128 Multiply(std::uint64_t A, std::uint64_t B) {
  constexpr std::uint64_t Mask = 0xFFFFFFFF;
  const std::uint64_t A0 = A & Mask, A1 = A >> 32, B0 = B & Mask, B1 = B >> 32;
  const std::uint64_t P00 = A0 * B0, P01 = A0 * B1, P10 = A1 * B0, P11 = A1 * B1;
  // Below 3·2^32·(2^32 − 1) + 2^32, so it cannot overflow.
  const std::uint64_t Middle = (P00 >> 32) + (P01 & Mask) + (P10 & Mask);
  return {P11 + (P01 >> 32) + (P10 >> 32) + (Middle >> 32), (Middle << 32) | (P00 & Mask)};
}

constexpr UInt128 operator+(const UInt128& A, const UInt128& B) {
  const std::uint64_t Low = A.Low + B.Low;
  return {A.High + B.High + (Low < A.Low ? 1 : 0), Low};
}

constexpr UInt128 operator-(const UInt128& A, const UInt128& B) {
  return {A.High - B.High - (A.Low < B.Low ? 1 : 0), A.Low - B.Low};
}

constexpr UInt128 operator|(const UInt128& A, const UInt128& B) { return {A.High | B.High, A.Low | B.Low}; }

// Shifts by 0 to 127 bits; larger counts are undefined, as for the built-in types.
constexpr UInt128 operator<<(const UInt128& A, int Shift) {
  if (Shift == 0) return A;
  if (Shift >= 64) return {A.Low << (Shift - 64), 0};
  return {(A.High << Shift) | (A.Low >> (64 - Shift)), A.Low << Shift};
}

constexpr UInt128 operator>>(const UInt128& A, int Shift) {
  if (Shift == 0) return A;
  if (Shift >= 64) return {0, A.High >> (Shift - 64)};
  return {A.High >> Shift, (A.Low >> Shift) | (A.High << (64 - Shift))};
}

constexpr int CountLeadingZeros(const UInt128& A) {
  return A.High != 0 ? std::countl_zero(A.High) : 64 + std::countl_zero(A.Low);
}

struct UInt128Division {
  UInt128 Quotient;
  std::uint64_t Remainder;
};

// Truncating division by a nonzero Divisor; zero is undefined, as for the built-in types.
UInt128Division Divide(const UInt128& Dividend, std::uint64_t Divisor);
