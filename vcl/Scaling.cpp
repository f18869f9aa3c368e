#include "Scaling.h"

#include <algorithm>
#include <cmath>

int ScaleFontHeight(int Height, int ScreenPixelsPerInch, int StoredPixelsPerInch) {
  if (StoredPixelsPerInch <= 0) return Height;
  return static_cast<int>(std::lround(static_cast<double>(Height) * ScreenPixelsPerInch / StoredPixelsPerInch));
}

int ScaleByTextHeight(int Value, int NewTextHeight, int StoredTextHeight) {
  if (StoredTextHeight <= 0) return Value;
  return static_cast<int>(std::lround(static_cast<double>(Value) * NewTextHeight / StoredTextHeight));
}

int ScaleLineWidth(int ScreenPixelsPerInch) { return std::max(1, ScaleFontHeight(1, ScreenPixelsPerInch, 96)); }
