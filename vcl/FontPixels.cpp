/*
 * Turns a font's height into whole pixels: -11 gives 11, 16 gives 12, 0 gives 1.
 */
#include "FontPixels.h"

#include <algorithm>

#include "Controls.h"

int FontPixels(const TFont& Font) { return std::max(1, Font.Height < 0 ? -Font.Height : Font.Height * 3 / 4); }
