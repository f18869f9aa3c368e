#include "Scaling.h"

#include <cmath>

int ScaleFontHeight(int Height, int ScreenPixelsPerInch, int StoredPixelsPerInch) {
  if (StoredPixelsPerInch <= 0) return Height;
  return static_cast<int>(std::lround(static_cast<double>(Height) * ScreenPixelsPerInch / StoredPixelsPerInch));
}

int ScaleByTextHeight(int Value, int NewTextHeight, int StoredTextHeight) {
  if (StoredTextHeight <= 0) return Value;
  return static_cast<int>(std::lround(static_cast<double>(Value) * NewTextHeight / StoredTextHeight));
}
