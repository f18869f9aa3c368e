#include "RecordingCanvas.h"

#include <algorithm>

void TRecordingCanvas::SetPixel(int X, int Y, TColor Color) {
  Log.push_back({X, Y, Color});
}

TColor TRecordingCanvas::GetPixel(int X, int Y) {
  const auto Last = std::find_if(Log.rbegin(), Log.rend(), [&](const TPixelWrite& W) { return W.X == X && W.Y == Y; });
  return Last == Log.rend() ? clBtnFace : Last->Color;
}
