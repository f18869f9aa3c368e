/*
 * Finds the main form's button and the error box's OK button in a captured client area, as the
 * rectangle around pixels that differ from Face(). Both give an empty rectangle when nothing
 * differs.
 */
#include "ClientLook.h"

#include <algorithm>

TRect ButtonIn(const TImage& Client) {
  int Left = Client.W, Right = -1, Top = Client.H, Bottom = -1;
  // Pixels beyond the first 190 columns and rows are not looked at, so drawing there cannot widen
  // the result.
  for (int Y = 0; Y < std::min(190, Client.H); ++Y)
    for (int X = 0; X < std::min(190, Client.W); ++X)
      if (Client.At(X, Y) != Face()) {
        Left = std::min(Left, X), Right = std::max(Right, X);
        Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
      }
  return Right < 0 ? TRect{} : TRect{Left, Top, Right - Left + 1, Bottom - Top + 1};
}

// Below the message; the bevel's edges leave none of the button's rows blank.
TRect OKIn(const TImage& Client) {
  auto Blank = [&](int Y) {
    for (int X = 0; X < Client.W; ++X)
      if (Client.At(X, Y) != Face()) return false;
    return true;
  };
  int Bottom = Client.H - 1;
  while (Bottom >= 0 && Blank(Bottom)) --Bottom;
  // Climbs to the first blank row, which parts the button from the message.
  int Top = Bottom;
  while (Top > 0 && !Blank(Top - 1)) --Top;
  if (Bottom < 0) return {};
  int Left = Client.W, Right = -1;
  for (int Y = Top; Y <= Bottom; ++Y)
    for (int X = 0; X < Client.W; ++X)
      if (Client.At(X, Y) != Face()) Left = std::min(Left, X), Right = std::max(Right, X);
  return {Left, Top, Right - Left + 1, Bottom - Top + 1};
}
