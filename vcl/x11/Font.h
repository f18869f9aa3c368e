#pragma once
// A form's font on the X server, drawn with Xft. A character the font lacks
// comes from the installed font fontconfig ranks next that has it.

#include <X11/Xft/Xft.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Controls.h"

class TXFont {
public:
  // Opens the font as asked; throws Exception when no installed font will do.
  // Without Render, glyphs are drawn whole-pixel with core requests.
  TXFont(Display* Dpy, int ScreenNumber, const TFont& Font, bool Render);
  ~TXFont();
  TXFont(const TXFont&) = delete;
  TXFont& operator=(const TXFont&) = delete;

  // The asked font's own, whichever fonts draw the characters.
  int Ascent() const;
  int Descent() const;
  // The advance of a line of UTF-8 text.
  int TextWidth(std::string_view Utf8);
  // A line of UTF-8 text with its baseline's left end at (X, Y).
  void Draw(XftDraw* Draw, const XftColor& Color, int X, int Y, std::string_view Utf8);

private:
  struct TGlyph {
    XftFont* Font;
    FT_UInt Index;
    int Advance;
  };
  std::vector<TGlyph> Glyphs(std::string_view Utf8);
  void FindFallbacks(const std::vector<FcChar32>& Missing);

  Display* Dpy;
  FcPattern* Request = nullptr;  // as fontconfig completed it, for the fallbacks' search
  XftFont* Primary = nullptr;
  std::map<FcChar32, XftFont*> FallbackFor;  // null: no installed font has it
  std::map<std::string, XftFont*> Fallbacks;  // open, by file and face
};
