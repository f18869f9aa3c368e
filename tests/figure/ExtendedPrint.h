#pragma once
// Shows an Extended in test failures as its sign, significand and exponent.

#include "Extended.h"

#include <ios>
#include <ostream>

inline void PrintTo(const Extended& X, std::ostream* Out) {
  *Out << (X.Negative() ? "-0x" : "+0x") << std::hex << X.Significand() << std::dec << "*2^(" << X.Exponent()
       << "-63)";
}
