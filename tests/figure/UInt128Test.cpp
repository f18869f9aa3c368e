// The 128-bit integer: products and quotients worked out beforehand, the
// carries and the shifts across the halves, and a seeded sweep of divisions
// checked by multiplying back.

#include "UInt128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>

void PrintTo(const UInt128& X, std::ostream* Out) {
  *Out << std::hex << "{0x" << X.High << ", 0x" << X.Low << "}" << std::dec;
}

namespace {

constexpr std::uint64_t AllOnes = ~std::uint64_t{0};
constexpr std::uint64_t Top = std::uint64_t{1} << 63;

TEST(UInt128Test, MultipliesToTheFullProduct) {
  const struct { std::uint64_t A, B; UInt128 Product; } Cases[] = {
      {0, AllOnes, {0, 0}},
      {AllOnes, AllOnes, {0xFFFFFFFFFFFFFFFE, 1}},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, {1, 0}},
      {0xFFFFFFFF, 0xFFFFFFFF, {0, 0xFFFFFFFE00000001}},
      {Top, 2, {1, 0}},
      {0x8000000000000001, 0xFFFFFFFF00000001, {0x7FFFFFFF80000001, 0x7FFFFFFF00000001}},
      {0xC90FDAA22168C235, 0x860A91C16B9B2C24, {0x694699894C1F4C8C, 0xFDFC0F1971336B74}},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Multiply(C.A, C.B), C.Product) << std::hex << C.A << " * " << C.B;
    EXPECT_EQ(Multiply(C.B, C.A), C.Product) << std::hex << C.B << " * " << C.A;
  }
}

TEST(UInt128Test, CarriesAndBorrowsBetweenTheHalves) {
  EXPECT_EQ(UInt128(AllOnes) + UInt128(1), UInt128(1, 0));
  EXPECT_EQ(UInt128(AllOnes, AllOnes) + UInt128(1), UInt128());  // wraps
  EXPECT_EQ(UInt128(1, 0) - UInt128(1), UInt128(AllOnes));
  EXPECT_EQ(UInt128() - UInt128(1), UInt128(AllOnes, AllOnes));
  EXPECT_LT(UInt128(AllOnes), UInt128(1, 0));  // the high half decides first
  EXPECT_LT(UInt128(1, 0), UInt128(1, 1));
  EXPECT_EQ(CountLeadingZeros(UInt128(1)), 127);
  EXPECT_EQ(CountLeadingZeros(UInt128(1, 0)), 63);
  EXPECT_EQ(CountLeadingZeros(UInt128(Top, 0)), 0);
}

TEST(UInt128Test, ShiftsAcrossTheHalves) {
  const UInt128 X(0x0123456789ABCDEF, 0xFEDCBA9876543210);
  const struct { int Shift; UInt128 Left, Right; } Cases[] = {
      {0, X, X},
      {4, {0x123456789ABCDEFF, 0xEDCBA98765432100}, {0x00123456789ABCDE, 0xFFEDCBA987654321}},
      {63, {0xFF6E5D4C3B2A1908, 0}, {0, 0x02468ACF13579BDF}},
      {64, {0xFEDCBA9876543210, 0}, {0, 0x0123456789ABCDEF}},
      {68, {0xEDCBA98765432100, 0}, {0, 0x00123456789ABCDE}},
      {127, {0, 0}, {0, 0}},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(X << C.Shift, C.Left) << C.Shift;
    EXPECT_EQ(X >> C.Shift, C.Right) << C.Shift;
  }
  EXPECT_EQ(UInt128(1) << 127, UInt128(Top, 0));
  EXPECT_EQ(UInt128(Top, 0) >> 127, UInt128(1));
}

TEST(UInt128Test, DividesWithTheRemainder) {
  const UInt128 Pattern(0x123456789ABCDEF0, 0xFEDCBA9876543210);
  const struct { const char* Name; UInt128 Dividend; std::uint64_t Divisor; UInt128 Quotient; std::uint64_t Remainder; } Cases[] = {
      {"by one", {Top, 12345}, 1, {Top, 12345}, 0},
      {"largest by largest", {AllOnes, AllOnes}, AllOnes, {1, 1}, 0},
      {"small divisor", Pattern, 2256, {0x210D528EB6E65, 0x8DBAE0C378CA4005}, 0x600},
      {"largest one-digit divisor", Pattern, 0xFFFFFFFF, {0x12345678, 0xACF13569ABCDF002}, 0x22222212},
      {"smallest two-digit divisor", Pattern, std::uint64_t{1} << 32, {0x12345678, 0x9ABCDEF0FEDCBA98}, 0x76543210},
      {"quotient of all ones", {0x7FFFFFFFFFFFFFFF, Top}, Top, {0, AllOnes}, 0},
      {"a quotient digit guessed one too large", {0xE3CA828D00000000, 0x07D4BEDC51431193}, 0xE3CA828DC4647159,
       {0, 0xFFFFFFFF23497A0F}, 0x54DD3E2B73FB035C},
      {"a quotient digit guessed two too large", {0xB8C0C8FDF06D3FEE, 0xF3C64AF775A89294}, 0xB8C0C8FDF06D3FEF,
       {0, AllOnes}, 0xAC8713F56615D283},
      {"not normalised", {0x7FFF800000000000, 0}, 0x800000000000FFFF, {0, 0xFFFEFFFFFFFE0003}, 0x7FFF0001FFFB0003},
  };
  for (const auto& C : Cases) {
    const UInt128Division D = Divide(C.Dividend, C.Divisor);
    EXPECT_EQ(D.Quotient, C.Quotient) << C.Name;
    EXPECT_EQ(D.Remainder, C.Remainder) << C.Name;
  }
}

// Quotient·Divisor + Remainder must give back the dividend, with the remainder
// below the divisor; divisors of every width, dividends above and below them.
TEST(UInt128Test, DivisionMultipliesBack) {
  std::mt19937_64 Random(5);
  for (int T = 0; T < 200'000; ++T) {
    const int Width = 1 + static_cast<int>(Random() % 64);
    std::uint64_t Divisor = Random() >> (64 - Width);
    if (Random() % 4 == 0) Divisor |= std::uint64_t{1} << (Width - 1);
    if (Divisor == 0) Divisor = 1;
    const UInt128 Dividend(Random() >> (Random() % 64), Random());
    const UInt128Division D = Divide(Dividend, Divisor);
    ASSERT_LT(D.Remainder, Divisor) << testing::PrintToString(Dividend) << " / " << Divisor;
    const UInt128 Back = Multiply(D.Quotient.Low, Divisor) + UInt128(D.Quotient.High * Divisor, 0) + D.Remainder;
    ASSERT_EQ(Back, Dividend) << " / " << Divisor;
  }
}

}  // namespace
