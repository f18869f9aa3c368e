#include "Painter.h"

#include <algorithm>

namespace {

// Rounds the frame from the top-left corner in squares of Line, one on and one
// off; a side that is no whole number of squares ends at the last whole one.
void DotFrame(TPainter& P, int X, int Y, int Width, int Height, TColor Color, int Line) {
  if (Width < Line || Height < Line) return;
  int Step = 0;
  auto Dot = [&](int PX, int PY) {
    if (Step++ % 2 == 0) P.FillRect(PX, PY, Line, Line, Color);
  };
  const int R = X + (Width / Line - 1) * Line, B = Y + (Height / Line - 1) * Line;
  for (int I = X; I <= R; I += Line) Dot(I, Y);
  for (int I = Y + Line; I <= B; I += Line) Dot(R, I);
  for (int I = R - Line; I >= X && B > Y; I -= Line) Dot(I, B);
  for (int I = B - Line; I > Y && R > X; I -= Line) Dot(X, I);
}

}  // namespace

void TPainter::FocusRect(int X, int Y, int Width, int Height, TColor Color) {
  DotFrame(*this, X, Y, Width, Height, Color, 1);
}

void TPainter::FocusRect(int X, int Y, int Width, int Height, TColor Color, int Line) {
  if (Line <= 1)
    FocusRect(X, Y, Width, Height, Color);
  else
    DotFrame(*this, X, Y, Width, Height, Color, Line);
}
