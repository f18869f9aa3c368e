#pragma once
// Paints controls into pixels of our own: the painter for window systems that
// take finished pixels rather than drawing requests.

#include "FreeTypeFont.h"
#include "Painter.h"
#include "PixelImage.h"

class TImagePainter : public TPainter {
public:
  // Paints into Image with the control's (0, 0) at (OriginX, OriginY), nothing
  // outside Clip (in the image's own coordinates).
  TImagePainter(TPixelImage& Image, TFreeTypeFonts& Fonts, int OriginX, int OriginY, const TPixelRect& Clip);

  void FillRect(int X, int Y, int Width, int Height, TColor Color) override;
  void Text(const TFont& Font, int X, int Y, std::string_view Utf8) override;
  TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) override;

private:
  TPixelImage& Image;
  TFreeTypeFonts& Fonts;
  int OriginX, OriginY;
  TPixelRect Clip;
};

// A colour as the image holds it, opaque (0xFFRRGGBB), and back.
std::uint32_t PixelOf(TColor Color);
TColor ColorOf(std::uint32_t Pixel);

// The text's extent in Font, as a painter or a window system measures it.
TTextExtent MeasureText(TFreeTypeFonts& Fonts, const TFont& Font, std::string_view Utf8);
