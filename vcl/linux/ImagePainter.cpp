#include "ImagePainter.h"

std::uint32_t PixelOf(TColor Color) {
  const std::uint32_t Bgr = ColorToRGB(Color);
  return 0xFF000000 | ((Bgr & 0xFF) << 16) | (Bgr & 0xFF00) | ((Bgr >> 16) & 0xFF);
}

TColor ColorOf(std::uint32_t Pixel) {
  return static_cast<TColor>(((Pixel & 0xFF) << 16) | (Pixel & 0xFF00) | ((Pixel >> 16) & 0xFF));
}

TImagePainter::TImagePainter(TPixelImage& AImage, TFreeTypeFonts& AFonts, int AOriginX, int AOriginY,
                             const TPixelRect& AClip)
    : Image(AImage), Fonts(AFonts), OriginX(AOriginX), OriginY(AOriginY), Clip(AClip.Intersect(AImage.Bounds())) {}

void TImagePainter::FillRect(int X, int Y, int Width, int Height, TColor Color) {
  const TPixelRect R = TPixelRect{OriginX + X, OriginY + Y, Width, Height}.Intersect(Clip);
  Image.Fill(R, PixelOf(Color));
}

void TImagePainter::Text(const TFont& Font, int X, int Y, std::string_view Utf8) {
  Fonts.Font(Font).Draw(Image, Clip, OriginX + X, OriginY + Y, PixelOf(Font.Color), Utf8);
}

TTextExtent TImagePainter::MeasureText(const TFont& Font, std::string_view Utf8) {
  return ::MeasureText(Fonts, Font, Utf8);
}

TTextExtent MeasureText(TFreeTypeFonts& Fonts, const TFont& Font, std::string_view Utf8) {
  TFreeTypeFont& F = Fonts.Font(Font);
  return {F.TextWidth(Utf8), F.Ascent(), F.Descent()};
}
