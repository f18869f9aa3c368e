#pragma once
// A form's font on the X server, drawn with Xft.

#include <X11/Xft/Xft.h>

#include <string_view>

#include "Controls.h"

class TXFont {
public:
  // Opens the font as asked; throws Exception when none will do.
  TXFont(Display* Dpy, int ScreenNumber, const TFont& Font);
  ~TXFont();
  TXFont(const TXFont&) = delete;
  TXFont& operator=(const TXFont&) = delete;

  int Ascent() const;
  int Descent() const;
  // The advance of a line of UTF-8 text.
  int TextWidth(std::string_view Utf8) const;
  // A line of UTF-8 text with its baseline's left end at (X, Y).
  void Draw(XftDraw* Draw, const XftColor& Color, int X, int Y, std::string_view Utf8) const;

private:
  Display* Dpy;
  XftFont* Primary = nullptr;
};
