#include "Painter.h"

void TPainter::FocusRect(int X, int Y, int Width, int Height, TColor Color) {
  if (Width <= 0 || Height <= 0) return;
  // Round the frame from the top-left corner, one pixel on and one off.
  int Step = 0;
  auto Dot = [&](int PX, int PY) {
    if (Step++ % 2 == 0) FillRect(PX, PY, 1, 1, Color);
  };
  const int R = X + Width - 1, B = Y + Height - 1;
  for (int I = X; I <= R; ++I) Dot(I, Y);
  for (int I = Y + 1; I <= B; ++I) Dot(R, I);
  for (int I = R - 1; I >= X && B > Y; --I) Dot(I, B);
  for (int I = B - 1; I > Y && R > X; --I) Dot(X, I);
}
