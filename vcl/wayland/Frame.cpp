#include "Frame.h"

#include <algorithm>
#include <cmath>

#include "ImagePainter.h"

namespace {

// At scale 1, in pixels.
constexpr int BorderWidth = 4, TitleBarHeight = 24, CornerLength = 16, CaptionHeight = 12;

// The palette's, so that the frame follows the desktop's colours with the client.
constexpr TColor ActiveBar = clActiveCaption, InactiveBar = clInactiveCaption, Outline = clWindowFrame,
                 BoxDown = clHighlight;
constexpr TColor ActiveText = clCaptionText, InactiveText = clInactiveCaptionText;

int Scaled(int Value, double Scale) { return std::max(1, static_cast<int>(std::lround(Value * Scale))); }

}  // namespace

const char* CursorShapeOf(TFramePart Part) {
  switch (Part) {
    case TFramePart::Top: return "top_side";
    case TFramePart::Bottom: return "bottom_side";
    case TFramePart::Left: return "left_side";
    case TFramePart::Right: return "right_side";
    case TFramePart::TopLeft: return "top_left_corner";
    case TFramePart::TopRight: return "top_right_corner";
    case TFramePart::BottomLeft: return "bottom_left_corner";
    case TFramePart::BottomRight: return "bottom_right_corner";
    default: return "left_ptr";
  }
}

void TFrame::Set(bool Drawn, double AScale, bool ASizeable) {
  FDrawn = Drawn;
  Scale = AScale;
  Sizeable = ASizeable;
  Border = Scaled(BorderWidth, Scale);
  TitleHeight = Scaled(TitleBarHeight, Scale);
}

TPixelRect TFrame::Box(TFramePart Part, int WindowWidth) const {
  const int Side = TitleHeight - 2 * Border;
  const int Index = Part == TFramePart::Close ? 1 : Part == TFramePart::Maximize ? 2 : 3;
  return {WindowWidth - Border - Index * (Side + Border / 2), Border, Side, Side};
}

// A box of fixed size can only be closed.
std::vector<TFramePart> TFrame::Boxes() const {
  if (!FDrawn) return {};
  if (!Sizeable) return {TFramePart::Close};
  return {TFramePart::Close, TFramePart::Maximize, TFramePart::Minimize};
}

TPixelRect TFrame::CaptionPlace(int WindowWidth) const {
  if (!FDrawn) return {};
  const int Right = Box(Boxes().back(), WindowWidth).X - Border;
  return {Border * 2, 0, Right - Border * 2, Top()};
}

TFramePart TFrame::HitTest(int X, int Y, int W, int H) const {
  if (!FDrawn) return TFramePart::Client;
  if (TPixelRect{Left(), Top(), W - Width(), H - Height()}.Contains(X, Y)) return TFramePart::Client;
  for (TFramePart Part : Boxes())
    if (Box(Part, W).Contains(X, Y)) return Part;
  if (Sizeable) {
    const int Corner = Scaled(CornerLength, Scale);
    const bool Left = X < Border, Right = X >= W - Border, Top = Y < Border, Bottom = Y >= H - Border;
    const bool NearLeft = X < Corner, NearRight = X >= W - Corner, NearTop = Y < Corner, NearBottom = Y >= H - Corner;
    if ((Top && NearLeft) || (Left && NearTop)) return TFramePart::TopLeft;
    if ((Top && NearRight) || (Right && NearTop)) return TFramePart::TopRight;
    if ((Bottom && NearLeft) || (Left && NearBottom)) return TFramePart::BottomLeft;
    if ((Bottom && NearRight) || (Right && NearBottom)) return TFramePart::BottomRight;
    if (Top) return TFramePart::Top;
    if (Bottom) return TFramePart::Bottom;
    if (Left) return TFramePart::Left;
    if (Right) return TFramePart::Right;
  }
  return TFramePart::Title;
}

void TFrame::Paint(TPixelImage& Image, TFreeTypeFonts& Fonts, const std::string& Caption, bool Active,
                   TFramePart Pressed) const {
  if (!FDrawn) return;
  const int W = Image.Width(), H = Image.Height();
  const std::uint32_t Bar = PixelOf(Active ? ActiveBar : InactiveBar);
  Image.Fill({0, 0, W, Top()}, Bar);
  Image.Fill({0, Top(), Left(), H - Top()}, Bar);
  Image.Fill({W - Border, Top(), Border, H - Top()}, Bar);
  Image.Fill({0, H - Border, W, Border}, Bar);
  const std::uint32_t Line = PixelOf(Outline);
  Image.Fill({0, 0, W, 1}, Line);
  Image.Fill({0, H - 1, W, 1}, Line);
  Image.Fill({0, 0, 1, H}, Line);
  Image.Fill({W - 1, 0, 1, H}, Line);

  // The boxes' marks: a bar, a square, a cross, each in the text's colour.
  const std::uint32_t Mark = PixelOf(Active ? ActiveText : InactiveText);
  const int Thick = Scaled(1, Scale);
  for (TFramePart Part : Boxes()) {
    const TPixelRect B = Box(Part, W);
    if (Part == Pressed) Image.Fill(B, PixelOf(BoxDown));
    const int Pad = B.W / 4, L = B.X + Pad, T = B.Y + Pad, S = B.W - 2 * Pad;
    if (Part == TFramePart::Minimize) {
      Image.Fill({L, T + S - Thick, S, Thick}, Mark);
    } else if (Part == TFramePart::Maximize) {
      Image.Fill({L, T, S, 2 * Thick}, Mark);
      Image.Fill({L, T + S - Thick, S, Thick}, Mark);
      Image.Fill({L, T, Thick, S}, Mark);
      Image.Fill({L + S - Thick, T, Thick, S}, Mark);
    } else {
      for (int I = 0; I < S; ++I) {
        Image.Fill({L + I, T + I, Thick, Thick}, Mark);
        Image.Fill({L + S - Thick - I, T + I, Thick, Thick}, Mark);
      }
    }
  }

  TFont Font;
  Font.Name = "Sans";
  Font.Height = -Scaled(CaptionHeight, Scale);
  Font.Style = fsBold;
  Font.Color = Active ? ActiveText : InactiveText;
  TImagePainter Painter(Image, Fonts, 0, 0, CaptionPlace(W));
  const TTextExtent Extent = Painter.MeasureText(Font, Caption);
  const int Baseline = (Top() - Extent.Ascent - Extent.Descent + 1) / 2 + Extent.Ascent;
  Painter.Text(Font, Border * 2, Baseline, Caption);
}
