#pragma once
// Colours, fonts and canvases: what the figure draws on. Nothing here needs a window system.

#include <cstdint>
#include <string>
#include <vector>

// 0x00BBGGRR for a plain colour; a negative value names a system colour by the
// index in its low byte.
using TColor = std::int32_t;

constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;

// A font as a form's description gives it.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
  std::string Name = "Sans";
  int Height = -11;  // negative: character height in pixels; positive: cell height
  TColor Color = clWindowText;
  int Charset = 1;
  unsigned Style = 0;  // TFontStyle bits
};

// The colour as 0x00BBGGRR, system colours looked up in the current palette (Palette.h).
std::uint32_t ColorToRGB(TColor Color);

class TCanvas {
public:
  virtual ~TCanvas() = default;

  // Canvas.Pixels(X, Y) = clRed writes one pixel at once; a write outside the
  // drawable area is dropped without a word. Reading gives the pixel's colour.
  class TPixel {
  public:
    TPixel& operator=(TColor Color) { Canvas.SetPixel(X, Y, Color); return *this; }
    operator TColor() const { return Canvas.GetPixel(X, Y); }
  private:
    friend class TCanvas;
    TPixel(TCanvas& C, int PX, int PY) : Canvas(C), X(PX), Y(PY) {}
    TCanvas& Canvas;
    int X, Y;
  };
  TPixel Pixels(int X, int Y) { return TPixel(*this, X, Y); }

  // Says in words what the pixels just written show, for a reader who cannot
  // see them; whatever erases them erases the words too. Whole is said while
  // all of it remains; once some is erased, each part by its name (the pixels
  // last written in its colour), whole or "part of", and none that is gone.
  // Without parts the drawing is one part, named Whole. Most canvases have no
  // one to tell.
  struct TPart {
    TColor Color;
    std::string Name;
  };
  virtual void Describe(const std::string& Whole, const std::vector<TPart>& Parts = {}) {
    (void)Whole;
    (void)Parts;
  }

protected:
  virtual void SetPixel(int X, int Y, TColor Color) = 0;
  virtual TColor GetPixel(int X, int Y) = 0;
};

// A canvas on memory: a bitmap of a fixed size that keeps the colours written to it.
class TBitmapCanvas : public TCanvas {
public:
  TBitmapCanvas(int Width, int Height, TColor Background = clBtnFace);
  int Width() const { return W; }
  int Height() const { return H; }

protected:
  void SetPixel(int X, int Y, TColor Color) override;
  TColor GetPixel(int X, int Y) override;

private:
  bool Contains(int X, int Y) const { return X >= 0 && Y >= 0 && X < W && Y < H; }
  int W, H;
  TColor Background;
  std::vector<TColor> Bits;
};

// The colour a name such as clBtnFace stands for; false for an unknown name.
bool IdentToColor(const std::string& Name, TColor& Color);
