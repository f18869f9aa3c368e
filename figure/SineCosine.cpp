#include "SineCosine.h"

#include <array>
#include <cstddef>
#include <stdexcept>

// The series are summed in unsigned fixed point with 126 fraction bits, so a
// unit is u = 2⁻¹²⁶ and values stay below 4. With y = x² ≤ 2.25:
//
// - y carries at most 1 u of truncation. Each term t_k = t_{k−1}·y/d_k is one
//   truncation of the exact quotient, under 1 u, plus the errors carried
//   from t_{k−1} and y, scaled by y/d_k and t_{k−1}/d_k. With d_1 ≥ 2 and
//   d_k ≥ 12 after, by induction no term is off by 2 u or more.
// - The loop stops at the first term that truncates to zero; the exact tail
//   of an alternating series with falling terms is below that term, < 2 u.
// - Summing back from the smallest term is exact. At most 22 terms are
//   nonzero for any y < 4, so the sum is within 22·2 u + 2 u < 2⁻¹²⁰.
//
// The cosine is at least cos 1.5 > 2⁻⁴, whose unit in the last place is 2⁻⁶⁷,
// so its error is under 2⁻⁵³ of a unit. The sine is x·sin(x)/x with
// sin(x)/x ≥ 0.66 and the multiplication by x exact, so its relative error is
// under 2⁻¹¹⁹·⁴, under 2⁻⁵⁵ of a unit. Both are well within the promised 2⁻⁵⁰.

namespace {

constexpr int FractionBits = 126;
constexpr UInt128 FixedOne = UInt128{1} << FractionBits;
constexpr std::size_t MaxTerms = 24;

// |X| ≤ 1.5 = 0xC000000000000000·2⁻⁶³.
bool InDomain(const Extended& X) {
  return X.Exponent() < 0 || (X.Exponent() == 0 && X.Significand() <= 0xC000000000000000);
}

// A·B in fixed point, truncated; the product must stay below 4.
UInt128 MultiplyFixed(const UInt128& A, const UInt128& B) {
  const UInt128 Low = Multiply(A.Low, B.Low), Cross1 = Multiply(A.Low, B.High);
  const UInt128 Cross2 = Multiply(A.High, B.Low), High = Multiply(A.High, B.High);
  const UInt128 Middle = UInt128{Low.High} + Cross1.Low + Cross2.Low;
  const UInt128 Upper = High + Cross1.High + Cross2.High + Middle.High;
  const UInt128 Lower{Middle.Low, Low.Low};
  return (Upper << (128 - FractionBits)) | (Lower >> FractionBits);
}

// x² in fixed point, truncated.
UInt128 Square(const Extended& X) {
  const UInt128 M2 = Multiply(X.Significand(), X.Significand());  // x² = M2·2^(2·Exponent − 126)
  const int Shift = -2 * X.Exponent();
  return Shift >= 128 ? UInt128{} : M2 >> Shift;
}

// Σ (−1)^k·y^k·Odd!/(2k + Odd)!: the cosine's series for Odd = 0, sin(x)/x's for Odd = 1.
UInt128 AlternatingSeries(const UInt128& Y, unsigned Odd) {
  std::array<UInt128, MaxTerms> Terms{};
  std::size_t Count = 0;
  UInt128 Term = FixedOne;
  for (unsigned K = 1; Term != UInt128{} && Count < MaxTerms; ++K) {
    Terms[Count++] = Term;
    Term = Divide(MultiplyFixed(Term, Y), (2 * K - 1 + Odd) * (2 * K + Odd)).Quotient;
  }
  // Summed from the tail, no partial sum goes below 0: from k = 1 on the terms
  // fall, and the whole sum, cos x or sin(x)/x, is above 0.07 on the domain.
  UInt128 Sum;
  while (Count > 0) Sum = Terms[--Count] - Sum;
  return Sum;
}

void CheckDomain(const Extended& X) {
  if (!InDomain(X)) throw std::domain_error("Sin, Cos: argument beyond ±1.5");
}

}  // namespace

Extended Sin(Extended X) {
  CheckDomain(X);
  if (X.IsZero()) return X;
  const UInt128 Ratio = AlternatingSeries(Square(X), 1);
  // Significand·Ratio has 192 bits; the low 64 only decide the sticky bit.
  const UInt128 Low = Multiply(X.Significand(), Ratio.Low);
  const UInt128 High = Multiply(X.Significand(), Ratio.High) + Low.High;
  const bool Sticky = Low.Low != 0;
  // x·Ratio = High·2^(Exponent − 125) plus the sticky part.
  return Extended::Rounded(X.Negative(), X.Exponent() + 2, High, Sticky);
}

Extended Cos(Extended X) {
  CheckDomain(X);
  // Cos·2⁻¹²⁶ = Cos·2^(1 − 127).
  return Extended::Rounded(false, 1, AlternatingSeries(Square(X), 0), false);
}
