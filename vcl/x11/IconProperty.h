#pragma once
// An icon in the format of X's window icon property (_NET_WM_ICON).

#include <vector>

#include "Icon.h"

// Width, height, then one 0xAARRGGBB pixel per element, row by row.
std::vector<unsigned long> IconProperty(const TIcon& Icon);
