#include "Font.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FontRequest.h"
#include "Quote.h"
#include "Utf8.h"

namespace {

// What failed, without fontconfig's own escaping: no font, or no descriptor
// left to read one with, which fontconfig does not tell apart.
[[noreturn]] void NoFont(const TFont& F, double Size) {
  const std::string Asked = Quote(F.Name) + " or sans-serif at " + std::to_string(std::lround(Size)) + " pixels";
  const int Probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (Probe < 0 && (errno == EMFILE || errno == ENFILE))
    throw Exception("cannot read the fonts for " + Asked + ": " + std::strerror(errno));
  if (Probe >= 0) close(Probe);
  throw Exception("no usable font is installed: fontconfig found none for " + Asked);
}

// Asked as fontconfig completes it for this screen, the way Xft itself asks.
TPattern Complete(Display* Dpy, int ScreenNumber, const TPattern& Asked, bool Render) {
  TPattern P(FcPatternDuplicate(Asked.get()));
  FcConfigSubstitute(nullptr, P.get(), FcMatchPattern);
  if (!Render) {
    // Core requests draw a pixel or not, whatever the settings say: glyphs
    // made for that look best.
    for (const char* Element : {XFT_RENDER, FC_ANTIALIAS}) {
      FcPatternDel(P.get(), Element);
      FcPatternAddBool(P.get(), Element, FcFalse);
    }
  }
  XftDefaultSubstitute(Dpy, ScreenNumber, P.get());
  return P;
}

XftFont* OpenBest(Display* Dpy, FcPattern* Request) {
  FcResult Result;
  FcPattern* Match = FcFontMatch(nullptr, Request, &Result);
  if (!Match) return nullptr;
  XftFont* Opened = XftFontOpenPattern(Dpy, Match);  // which owns Match from then on
  if (!Opened) FcPatternDestroy(Match);
  return Opened;
}

}  // namespace

TXFont::TXFont(Display* ADpy, int ScreenNumber, const TFont& F, bool Render) : Dpy(ADpy) {
  TPattern Completed;
  OpenToHeight(F, [&](double Size) {
    if (Primary) XftFontClose(Dpy, Primary);
    TPattern Asked = FontRequest(F, Size);
    Completed = Complete(Dpy, ScreenNumber, Asked, Render);
    Primary = OpenBest(Dpy, Completed.get());
    if (!Primary) NoFont(F, Size);
    return Primary->ascent + Primary->descent;
  });
  Request = Completed.release();
}

TXFont::~TXFont() {
  for (auto& [File, Opened] : Fallbacks) XftFontClose(Dpy, Opened);
  XftFontClose(Dpy, Primary);
  FcPatternDestroy(Request);
}

int TXFont::Ascent() const { return Primary->ascent; }

int TXFont::Descent() const { return Primary->descent; }

// Fontconfig ranks the installed fonts against the request with the missing
// characters in it; each character goes to the first font that has it.
void TXFont::FindFallbacks(const std::vector<FcChar32>& Missing) {
  TPattern P;
  TFontSet Ranked = RankForCharacters(Request, Missing, P);
  std::vector<FcChar32> Lacking;
  for (FcChar32 C : Missing) {
    XftFont*& Slot = FallbackFor[C];
    for (int I = 0; !Slot && Ranked && I < Ranked->nfont; ++I) {
      FcPattern* Candidate = Ranked->fonts[I];
      if (!HasCharacter(Candidate, C)) continue;
      FcChar8* File = nullptr;
      int Face = 0;
      FcPatternGetString(Candidate, FC_FILE, 0, &File);
      FcPatternGetInteger(Candidate, FC_INDEX, 0, &Face);
      const std::string Key = (File ? reinterpret_cast<const char*>(File) : "") + std::string("\n") + std::to_string(Face);
      if (auto Open = Fallbacks.find(Key); Open != Fallbacks.end()) {
        Slot = Open->second;
        break;
      }
      FcPattern* Prepared = FcFontRenderPrepare(nullptr, P.get(), Candidate);
      if (!Prepared) continue;
      XftFont* Opened = XftFontOpenPattern(Dpy, Prepared);
      if (!Opened) {
        FcPatternDestroy(Prepared);
        continue;
      }
      Slot = Fallbacks[Key] = Opened;
    }
    if (!Slot) Lacking.push_back(C);
  }
  SayCharactersLacking(Lacking);
}

std::vector<TXFont::TGlyph> TXFont::Glyphs(std::string_view Utf8) {
  const std::u32string Chars = DecodeUtf8(Utf8);
  std::vector<bool> InPrimary;
  std::vector<FcChar32> Missing;
  for (FcChar32 C : Chars) {
    InPrimary.push_back(XftCharExists(Dpy, Primary, C));
    if (!InPrimary.back() && !FallbackFor.count(C)) Missing.push_back(C);
  }
  if (!Missing.empty()) FindFallbacks(Missing);

  std::vector<TGlyph> Result;
  Result.reserve(Chars.size());
  for (std::size_t I = 0; I < Chars.size(); ++I) {
    const FcChar32 C = Chars[I];
    XftFont* By = Primary;
    if (!InPrimary[I])
      if (XftFont* Fallback = FallbackFor[C]) By = Fallback;
    FT_UInt Index = XftCharIndex(Dpy, By, C);
    XGlyphInfo Extents;
    XftGlyphExtents(Dpy, By, &Index, 1, &Extents);
    Result.push_back({By, Index, Extents.xOff});
  }
  return Result;
}

int TXFont::TextWidth(std::string_view Utf8) {
  int Width = 0;
  for (const TGlyph& G : Glyphs(Utf8)) Width += G.Advance;
  return Width;
}

void TXFont::Draw(XftDraw* Draw, const XftColor& Color, int X, int Y, std::string_view Utf8) {
  std::vector<XftGlyphFontSpec> Specs;
  for (const TGlyph& G : Glyphs(Utf8)) {
    Specs.push_back({G.Font, G.Index, static_cast<short>(X), static_cast<short>(Y)});
    X += G.Advance;
  }
  if (!Specs.empty()) XftDrawGlyphFontSpec(Draw, &Color, Specs.data(), static_cast<int>(Specs.size()));
}
