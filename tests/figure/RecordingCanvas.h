#pragma once
// A canvas that keeps every pixel write, in order, for the figure's checks.

#include "Graphics.h"

#include <vector>

struct TPixelWrite {
  int X, Y;
  TColor Color;
  friend bool operator==(const TPixelWrite&, const TPixelWrite&) = default;
};

class TRecordingCanvas : public TCanvas {
public:
  const std::vector<TPixelWrite>& Writes() const { return Log; }

protected:
  void SetPixel(int X, int Y, TColor Color) override;
  // The last colour written at (X, Y), or the window's face colour.
  TColor GetPixel(int X, int Y) override;

private:
  std::vector<TPixelWrite> Log;
};
