#pragma once
// Painting a drawn control or a form's face onto one of our windows.

#include <X11/Xft/Xft.h>

#include "../Painter.h"

class TXConnection;

class TXPainter : public TPainter {
public:
  TXPainter(TXConnection& Connection, Window Target);
  ~TXPainter() override;
  TXPainter(const TXPainter&) = delete;
  TXPainter& operator=(const TXPainter&) = delete;

  void FillRect(int X, int Y, int Width, int Height, TColor Color) override;
  void FocusRect(int X, int Y, int Width, int Height, TColor Color) override;
  void Text(const TFont& AFont, int X, int Y, std::string_view Utf8) override;
  TTextExtent MeasureText(const TFont& AFont, std::string_view Utf8) override;

private:
  TXConnection& C;
  Window W;
  XftDraw* Draw = nullptr;  // made at the first text
};

// The same measure without a window.
TTextExtent MeasureXText(TXConnection& Connection, const TFont& AFont, std::string_view Utf8);
