#pragma once
// What a window system that has no controls of its own draws them with. The
// drawn button and the error box paint through this; the backend only paints
// what it is told, in the coordinates of the control being painted.

#include <string_view>

#include "Controls.h"
#include "Graphics.h"

struct TTextExtent {
  int Width = 0;    // the advance of the line
  int Ascent = 0;   // the font's own, whichever fonts draw the characters
  int Descent = 0;
};

class TPainter {
public:
  virtual ~TPainter() = default;

  virtual void FillRect(int X, int Y, int Width, int Height, TColor Color) = 0;
  // A one-pixel frame of every other pixel, starting at its top-left corner.
  virtual void FocusRect(int X, int Y, int Width, int Height, TColor Color);
  // The same frame in squares Line pixels wide, one on and one off, for a
  // denser screen; a Line of 1 is the frame above.
  void FocusRect(int X, int Y, int Width, int Height, TColor Color, int Line);
  // A line of UTF-8 text in Font's colour, its baseline's left end at (X, Y); a
  // character the font lacks comes from any installed font that has it.
  virtual void Text(const TFont& Font, int X, int Y, std::string_view Utf8) = 0;
  virtual TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) = 0;
};
