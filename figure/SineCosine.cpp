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
constexpr Wide FixedOne = Wide{1} << FractionBits;
constexpr std::size_t MaxTerms = 24;

// |X| ≤ 1.5 = 0xC000000000000000·2⁻⁶³.
bool InDomain(const Extended& X) {
  return X.Exponent() < 0 || (X.Exponent() == 0 && X.Significand() <= 0xC000000000000000);
}

// A·B in fixed point, truncated; the product must stay below 4.
Wide MultiplyFixed(Wide A, Wide B) {
  const auto A1 = static_cast<std::uint64_t>(A >> 64), A0 = static_cast<std::uint64_t>(A);
  const auto B1 = static_cast<std::uint64_t>(B >> 64), B0 = static_cast<std::uint64_t>(B);
  const Wide Low = Wide{A0} * B0, Cross1 = Wide{A0} * B1, Cross2 = Wide{A1} * B0, High = Wide{A1} * B1;
  const Wide Middle = (Low >> 64) + static_cast<std::uint64_t>(Cross1) + static_cast<std::uint64_t>(Cross2);
  const Wide Upper = High + (Cross1 >> 64) + (Cross2 >> 64) + (Middle >> 64);
  const Wide Lower = (Middle << 64) | static_cast<std::uint64_t>(Low);
  return (Upper << (128 - FractionBits)) | (Lower >> FractionBits);
}

// x² in fixed point, truncated.
Wide Square(const Extended& X) {
  const Wide M2 = Wide{X.Significand()} * X.Significand();  // x² = M2·2^(2·Exponent − 126)
  const int Shift = -2 * X.Exponent();
  return Shift >= 128 ? 0 : M2 >> Shift;
}

// Σ (−1)^k·y^k·Odd!/(2k + Odd)!: the cosine's series for Odd = 0, sin(x)/x's for Odd = 1.
Wide AlternatingSeries(Wide Y, unsigned Odd) {
  std::array<Wide, MaxTerms> Terms{};
  std::size_t Count = 0;
  Wide Term = FixedOne;
  for (unsigned K = 1; Term != 0 && Count < MaxTerms; ++K) {
    Terms[Count++] = Term;
    Term = MultiplyFixed(Term, Y) / ((2 * K - 1 + Odd) * (2 * K + Odd));
  }
  // Summed from the tail, no partial sum goes below 0: from k = 1 on the terms
  // fall, and the whole sum, cos x or sin(x)/x, is above 0.07 on the domain.
  Wide Sum = 0;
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
  const Wide Ratio = AlternatingSeries(Square(X), 1);
  // Significand·Ratio has 192 bits; the low 64 only decide the sticky bit.
  const Wide Low = Wide{X.Significand()} * static_cast<std::uint64_t>(Ratio);
  const Wide High = Wide{X.Significand()} * static_cast<std::uint64_t>(Ratio >> 64) + (Low >> 64);
  const bool Sticky = static_cast<std::uint64_t>(Low) != 0;
  // x·Ratio = High·2^(Exponent − 125) plus the sticky part.
  return Extended::Rounded(X.Negative(), X.Exponent() + 2, High, Sticky);
}

Extended Cos(Extended X) {
  CheckDomain(X);
  // Cos·2⁻¹²⁶ = Cos·2^(1 − 127).
  return Extended::Rounded(false, 1, AlternatingSeries(Square(X), 0), false);
}
