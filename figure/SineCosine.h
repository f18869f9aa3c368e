#pragma once
// Sine and cosine of an Extended, for arguments of magnitude at most 1.5:
// room for the figure's angles, about −1.047 and 0.524, and short of π/2,
// where the cosine's zero would eat into its precision. A larger argument
// throws std::domain_error.
//
// Before its one rounding, each result is within 2⁻⁵⁰ units in the last place
// of the exact value. So it is the correctly rounded value, to nearest with ties
// to even, unless the exact value lies within 2⁻⁵⁰ of a unit from a midpoint
// between two neighbours; even then it is one of those two neighbours.

#include "Extended.h"

Extended Sin(Extended X);
Extended Cos(Extended X);
