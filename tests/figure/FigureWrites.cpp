// Prints the figure's pixel writes in order, one per line: x, y and the colour
// as six hex digits. Builds for any CPU, so that two builds can be compared.

#include "PlotFigure.h"
#include "RecordingCanvas.h"

#include <cstdio>

int main() {
  TRecordingCanvas Canvas;
  PlotFigure(Canvas);
  for (const TPixelWrite& W : Canvas.Writes())
    std::printf("%d %d %06X\n", W.X, W.Y, static_cast<unsigned>(W.Color));
  return 0;
}
