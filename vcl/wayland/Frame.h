#pragma once
// The frame a window draws around itself where the compositor draws none: a
// title bar with the caption and minimise, maximise and close boxes, and a
// border to resize by. Everything in buffer pixels, scaled with the window.

#include <string>
#include <vector>

#include "FreeTypeFont.h"
#include "PixelImage.h"

enum class TFramePart {
  Client, Title, Minimize, Maximize, Close,
  Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight
};

// The pointer's shape over a part, by its name in the cursor theme.
const char* CursorShapeOf(TFramePart Part);

class TFrame {
public:
  // None: the compositor frames the window, and the whole surface is client.
  void Set(bool Drawn, double Scale, bool Sizeable);
  bool Drawn() const { return FDrawn; }

  int Left() const { return FDrawn ? Border : 0; }
  int Top() const { return FDrawn ? TitleHeight : 0; }
  int Width() const { return FDrawn ? 2 * Border : 0; }
  int Height() const { return FDrawn ? TitleHeight + Border : 0; }

  // Which part of a window of the size is at (X, Y).
  TFramePart HitTest(int X, int Y, int WindowWidth, int WindowHeight) const;
  // Paints the frame around the client area; Pressed is the box held down, if any.
  void Paint(TPixelImage& Image, TFreeTypeFonts& Fonts, const std::string& Caption, bool Active,
             TFramePart Pressed) const;

  // Right to left; none where the frame is not drawn.
  std::vector<TFramePart> Boxes() const;
  TPixelRect Box(TFramePart Part, int WindowWidth) const;
  // Where the caption is written: the bar between the left border and the boxes.
  TPixelRect CaptionPlace(int WindowWidth) const;

private:

  bool FDrawn = false;
  bool Sizeable = true;
  double Scale = 1;
  int Border = 0, TitleHeight = 0;
};
