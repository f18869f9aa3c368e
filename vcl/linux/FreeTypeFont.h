#pragma once
// A font found through fontconfig and drawn by FreeType into 32-bit pixels of
// our own, for window systems that take finished pixels. A character the font
// lacks comes from the installed font fontconfig ranks next that has it.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Controls.h"
#include "PixelImage.h"

class TFreeTypeFont {
public:
  // Opens the font as asked; throws Exception when no installed font will do.
  TFreeTypeFont(FT_Library Library, const TFont& Font);
  ~TFreeTypeFont();
  TFreeTypeFont(const TFreeTypeFont&) = delete;
  TFreeTypeFont& operator=(const TFreeTypeFont&) = delete;

  // The asked font's own, whichever fonts draw the characters.
  int Ascent() const { return FAscent; }
  int Descent() const { return FDescent; }
  // The advance of a line of UTF-8 text.
  int TextWidth(std::string_view Utf8);
  // A line of UTF-8 text in Rgb, its baseline's left end at (X, Y), within Clip.
  void Draw(TPixelImage& Image, const TPixelRect& Clip, int X, int Y, std::uint32_t Rgb, std::string_view Utf8);

private:
  struct TFace;
  struct TGlyph {
    int Advance = 0;
    int Left = 0, Top = 0;  // the bitmap's corner from the pen, y up
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Coverage;  // Width × Height, 0..255
  };
  struct TPlaced {
    TFace* Face;
    const TGlyph* Glyph;
  };
  std::vector<TPlaced> Layout(std::string_view Utf8);
  TFace* OpenFace(FcPattern* Prepared);
  TFace* FallbackFor(FcChar32 C);
  const TGlyph& Glyph(TFace& Face, unsigned Index);

  FT_Library Library;
  FcPattern* Request = nullptr;  // as fontconfig completed it, for the fallbacks' search
  TFace* Primary = nullptr;
  int FAscent = 0, FDescent = 0;
  std::map<std::string, std::unique_ptr<TFace>> Faces;  // open, by file and face index
  std::map<FcChar32, TFace*> Fallbacks;                 // null: no installed font has it
};

// The fonts a window system has opened, one per distinct request, and the
// FreeType library they share. Fontconfig's configuration, the longest part
// of a start, is read on a thread of its own from construction on, while the
// window system connects; the first font waits for it.
class TFreeTypeFonts {
public:
  TFreeTypeFonts();
  ~TFreeTypeFonts();
  TFreeTypeFonts(const TFreeTypeFonts&) = delete;
  TFreeTypeFonts& operator=(const TFreeTypeFonts&) = delete;

  TFreeTypeFont& Font(const TFont& Font);

private:
  // Waits for fontconfig's configuration; throws Exception when it could not be read.
  void Ready();

  FT_Library Library = nullptr;
  std::map<std::string, std::unique_ptr<TFreeTypeFont>> Open;
  std::thread Setup;
  bool SetupFailed = false;
};
