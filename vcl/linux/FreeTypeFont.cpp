/*
 * Opens fonts through fontconfig, turns their glyphs into coverage maps with FreeType and blends
 * these into an image. TFreeTypeFonts hands out one font per request once fontconfig is ready.
 * Within a font, Layout picks a face and a cached glyph for each character, trying the primary
 * face first and then FallbackFor; TextWidth and Draw both walk its result, so measured and drawn
 * advances agree. Faces, glyphs and failed searches are kept for the font's life, and the raw
 * pointers between them rely on that.
 */
#include "FreeTypeFont.h"

#include <cmath>
#include <cstdlib>
#include <system_error>

#include "Classes.h"
#include "FontRequest.h"
#include "Utf8.h"

namespace {

// The unparsed name is allocated with malloc, hence free; a null one gives an empty string.
std::string NameOf(FcPattern* P) {
  FcChar8* Name = FcNameUnparse(P);
  std::string Text = Name ? reinterpret_cast<const char*>(Name) : "";
  std::free(Name);
  return Text;
}

bool Flag(FcPattern* P, const char* Element, bool Default) {
  FcBool Value;
  return FcPatternGetBool(P, Element, 0, &Value) == FcResultMatch ? Value != FcFalse : Default;
}

// The 26.6 values FreeType gives, to whole pixels the way X's font library rounds them.
int Ceil26(FT_Pos V) { return static_cast<int>((V + 63) & -64) / 64; }
// Masking rounds down for negative values too: -70 becomes -128, so -2, where plain division would
// give -1.
int Floor26(FT_Pos V) { return static_cast<int>(V & -64) / 64; }
int Round26(FT_Pos V) { return static_cast<int>((V + 32) & -64) / 64; }

}  // namespace

// An open face at one size with the glyphs drawn from it so far. Faces must be gone before the
// FreeType library is closed.
struct TFreeTypeFont::TFace {
  FT_Face Face = nullptr;
  FT_Int32 LoadFlags = FT_LOAD_DEFAULT;
  FT_Render_Mode RenderMode = FT_RENDER_MODE_NORMAL;
  std::map<unsigned, TGlyph> Glyphs;
  ~TFace() {
    if (Face) FT_Done_Face(Face);
  }
};

// Opens the file and face a prepared pattern names, at its size and with its
// rendering settings (antialiasing, hinting) as fontconfig gives them.
TFreeTypeFont::TFace* TFreeTypeFont::OpenFace(FcPattern* Prepared) {
  FcChar8* File = nullptr;
  int Index = 0;
  double PixelSize = 0;
  if (FcPatternGetString(Prepared, FC_FILE, 0, &File) != FcResultMatch) return nullptr;
  FcPatternGetInteger(Prepared, FC_INDEX, 0, &Index);
  FcPatternGetDouble(Prepared, FC_PIXEL_SIZE, 0, &PixelSize);
  // The size is in the key because a face has one active size: the same file at two sizes needs
  // two faces.
  const std::string Key = reinterpret_cast<const char*>(File) + std::string("\n") + std::to_string(Index) + "\n" +
                          std::to_string(PixelSize);
  if (auto Found = Faces.find(Key); Found != Faces.end()) return Found->second.get();

  auto Face = std::make_unique<TFace>();
  // FreeType returns nonzero on failure. Each early return from here closes the face through
  // TFace's destructor and leaves nothing in Faces.
  if (FT_New_Face(Library, reinterpret_cast<const char*>(File), Index, &Face->Face)) return nullptr;
  FT_Face F = Face->Face;
  if (FT_IS_SCALABLE(F)) {
    // At 72 dpi a point is a pixel, so 13.5 pixels are passed as 864 in 26.6 units.
    if (FT_Set_Char_Size(F, 0, static_cast<FT_F26Dot6>(std::lround(PixelSize * 64)), 72, 72)) return nullptr;
  } else if (F->num_fixed_sizes > 0) {
    // A bitmap font: the strike nearest the size asked.
    auto Off = [&](int I) { return std::abs(static_cast<double>(F->available_sizes[I].y_ppem) / 64 - PixelSize); };
    // On a tie the earlier strike stays: with 10 and 12 on offer in that order and 11 asked, 10 is
    // taken.
    int Best = 0;
    for (int I = 1; I < F->num_fixed_sizes; ++I)
      if (Off(I) < Off(Best)) Best = I;
    if (FT_Select_Size(F, Best)) return nullptr;
  } else {
    return nullptr;
  }

  const bool Antialias = Flag(Prepared, FC_ANTIALIAS, true);
  int HintStyle = FC_HINT_FULL;
  FcPatternGetInteger(Prepared, FC_HINT_STYLE, 0, &HintStyle);
  FT_Int32 Flags = FT_LOAD_DEFAULT;
  // Hinting turned off wins over a request for the autohinter.
  if (!Flag(Prepared, FC_HINTING, true) || HintStyle == FC_HINT_NONE)
    Flags |= FT_LOAD_NO_HINTING;
  else if (Flag(Prepared, FC_AUTOHINT, false))
    Flags |= FT_LOAD_FORCE_AUTOHINT;
  if (!Flag(Prepared, FC_EMBEDDED_BITMAP, true)) Flags |= FT_LOAD_NO_BITMAP;
  // The load target and the render mode are set together, so that outlines are hinted for the way
  // they are then rendered. Full hinting with antialiasing keeps the normal target and mode.
  if (!Antialias) {
    Flags |= FT_LOAD_TARGET_MONO;
    Face->RenderMode = FT_RENDER_MODE_MONO;
  } else if (HintStyle == FC_HINT_SLIGHT || HintStyle == FC_HINT_MEDIUM) {
    Flags |= FT_LOAD_TARGET_LIGHT;
    Face->RenderMode = FT_RENDER_MODE_LIGHT;
  }
  Face->LoadFlags = Flags;
  // The map owns the face; the pointer returned stays good while other faces are added.
  return (Faces[Key] = std::move(Face)).get();
}

TFreeTypeFont::TFreeTypeFont(FT_Library ALibrary, const TFont& F) : Library(ALibrary) {
  // Runs once for each size tried, replacing Primary, the metrics and Request, so the last size
  // tried is the one that stays.
  OpenToHeight(F, [&](double Size) {
    TPattern Asked = FontRequest(F, Size);
    FcConfigSubstitute(nullptr, Asked.get(), FcMatchPattern);
    FcDefaultSubstitute(Asked.get());
    FcResult Result;
    FcPattern* Match = FcFontMatch(nullptr, Asked.get(), &Result);
    // FcFontMatch gives a pattern already prepared for rendering, so OpenFace takes it directly.
    Primary = Match ? OpenFace(Match) : nullptr;
    if (!Primary) {
      if (Match) FcPatternDestroy(Match);
      throw Exception("no usable font is installed: fontconfig found none for \"" + NameOf(Asked.get()) + "\"");
    }
    FcPatternDestroy(Match);
    const FT_Size_Metrics& M = Primary->Face->size->metrics;
    FAscent = Ceil26(M.ascender);
    // The descender is negative below the baseline: -200 in 26.6 units floors to -4 and gives a
    // descent of 4.
    FDescent = -Floor26(M.descender);
    if (Request) FcPatternDestroy(Request);
    Request = Asked.release();
    return FAscent + FDescent;
  });
}

TFreeTypeFont::~TFreeTypeFont() {
  Faces.clear();
  if (Request) FcPatternDestroy(Request);
}

// Fontconfig ranks the installed fonts against the request with the missing
// character in it; the character goes to the first font that has it.
TFreeTypeFont::TFace* TFreeTypeFont::FallbackFor(FcChar32 C) {
  // A null entry counts as known, so a search that found nothing is not repeated.
  if (auto Known = Fallbacks.find(C); Known != Fallbacks.end()) return Known->second;
  TFace*& Slot = Fallbacks[C];
  TPattern P;
  TFontSet Ranked = RankForCharacters(Request, {C}, P);
  for (int I = 0; !Slot && Ranked && I < Ranked->nfont; ++I) {
    if (!HasCharacter(Ranked->fonts[I], C)) continue;
    // Preparing adds the request's size and rendering settings to the candidate. If it cannot be
    // opened, the loop goes on to the next one.
    TPattern Prepared(FcFontRenderPrepare(nullptr, P.get(), Ranked->fonts[I]));
    if (Prepared) Slot = OpenFace(Prepared.get());
  }
  return Slot;
}

const TFreeTypeFont::TGlyph& TFreeTypeFont::Glyph(TFace& Face, unsigned Index) {
  if (auto Found = Face.Glyphs.find(Index); Found != Face.Glyphs.end()) return Found->second;
  // Entered before loading, so a failure is cached as well: an empty glyph, with its advance if
  // only rendering failed. Map entries don't move, so references to them last.
  TGlyph& G = Face.Glyphs[Index];
  FT_Face F = Face.Face;
  if (FT_Load_Glyph(F, Index, Face.LoadFlags)) return G;
  FT_GlyphSlot Slot = F->glyph;
  G.Advance = Round26(Slot->advance.x);
  if (Slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(Slot, Face.RenderMode)) return G;
  const FT_Bitmap& B = Slot->bitmap;
  G.Left = Slot->bitmap_left;
  G.Top = Slot->bitmap_top;
  G.Width = static_cast<int>(B.width);
  G.Height = static_cast<int>(B.rows);
  G.Coverage.resize(static_cast<std::size_t>(G.Width) * static_cast<std::size_t>(G.Height));
  for (int Y = 0; Y < G.Height; ++Y) {
    // The pitch is the distance in bytes between rows and may differ from the width.
    const unsigned char* Row = B.buffer + static_cast<std::ptrdiff_t>(Y) * B.pitch;
    for (int X = 0; X < G.Width; ++X) {
      std::uint8_t Value = 0;
      // Mono rows pack eight pixels a byte, leftmost in the highest bit: X = 10 is bit 5 of byte
      // 1. Grey levels are stretched to 0..255; other pixel modes leave zero coverage.
      if (B.pixel_mode == FT_PIXEL_MODE_MONO)
        Value = (Row[X / 8] >> (7 - X % 8)) & 1 ? 255 : 0;
      else if (B.pixel_mode == FT_PIXEL_MODE_GRAY)
        Value = static_cast<std::uint8_t>(B.num_grays == 256 ? Row[X] : Row[X] * 255 / (B.num_grays - 1));
      G.Coverage[static_cast<std::size_t>(Y * G.Width + X)] = Value;
    }
  }
  return G;
}

std::vector<TFreeTypeFont::TPlaced> TFreeTypeFont::Layout(std::string_view Utf8) {
  std::vector<TPlaced> Placed;
  std::vector<FcChar32> Lacking;  // no installed font has them, learnt in this call
  for (FcChar32 C : DecodeUtf8(Utf8)) {
    TFace* By = Primary;
    unsigned Index = FT_Get_Char_Index(Primary->Face, C);
    if (!Index) {
      // Must be read before FallbackFor, which enters the character in Fallbacks. It keeps a
      // character from being reported more than once per font.
      const bool Searched = Fallbacks.count(C) != 0;
      if (TFace* Fallback = FallbackFor(C)) {
        By = Fallback;
        Index = FT_Get_Char_Index(Fallback->Face, C);
      } else if (!Searched) {
        Lacking.push_back(C);
      }
    }
    // With no fallback the index is still 0, which draws the primary face's missing-character
    // glyph.
    Placed.push_back({By, &Glyph(*By, Index)});
  }
  SayCharactersLacking(Lacking);
  return Placed;
}

int TFreeTypeFont::TextWidth(std::string_view Utf8) {
  int Width = 0;
  for (const TPlaced& P : Layout(Utf8)) Width += P.Glyph->Advance;
  return Width;
}

void TFreeTypeFont::Draw(TPixelImage& Image, const TPixelRect& Clip, int X, int Y, std::uint32_t Rgb,
                         std::string_view Utf8) {
  const TPixelRect Area = Clip.Intersect(Image.Bounds());
  for (const TPlaced& P : Layout(Utf8)) {
    const TGlyph& G = *P.Glyph;
    // Top counts upwards while image rows go down: with the baseline at 20 and Top 9, the first
    // row is 11.
    const TPixelRect Box = TPixelRect{X + G.Left, Y - G.Top, G.Width, G.Height}.Intersect(Area);
    for (int PY = Box.Y; PY < Box.Y + Box.H; ++PY) {
      std::uint32_t* Row = Image.Row(PY);
      // Counted from the glyph's unclipped top, so clipping skips coverage rows instead of
      // shifting the glyph.
      const std::uint8_t* Cover = G.Coverage.data() + (PY - (Y - G.Top)) * G.Width;
      for (int PX = Box.X; PX < Box.X + Box.W; ++PX) {
        const unsigned A = Cover[PX - (X + G.Left)];
        if (!A) continue;
        const std::uint32_t D = Row[PX];
        std::uint32_t Out = D & 0xFF000000;
        for (int Shift = 0; Shift <= 16; Shift += 8) {
          const unsigned S = (Rgb >> Shift) & 0xFF, T = (D >> Shift) & 0xFF;
          // Adding 127 rounds to nearest: 255 over 0 at coverage 128 gives 128. The destination's
          // top byte is kept as it was.
          Out |= ((S * A + T * (255 - A) + 127) / 255) << Shift;
        }
        Row[PX] = Out;
      }
    }
    X += G.Advance;
  }
}

TFreeTypeFonts::TFreeTypeFonts() {
  if (FT_Init_FreeType(&Library)) throw Exception("cannot start the FreeType library");
  // Fontconfig's configuration read once, as X's font library does: read on
  // first use instead, FcFini leaves part of it behind.
  try {
    // SetupFailed is written on this thread and read only after the join in Ready, so it needs no
    // lock.
    Setup = std::thread([this] { SetupFailed = !FcInit(); });
  } catch (const std::system_error&) {
    SetupFailed = !FcInit();
  }
}

void TFreeTypeFonts::Ready() {
  if (Setup.joinable()) Setup.join();
  if (SetupFailed) throw Exception("cannot read fontconfig's configuration");
}

TFreeTypeFonts::~TFreeTypeFonts() {
  // The thread uses this object, and destroying a joinable std::thread ends the program.
  if (Setup.joinable()) Setup.join();
  // Fonts go first: their faces need the library, and their patterns belong to fontconfig.
  Open.clear();
  FT_Done_FreeType(Library);
  // Fontconfig's configuration, read when the first font was asked for, is
  // freed only on request.
  FcFini();
}

TFreeTypeFont& TFreeTypeFonts::Font(const TFont& F) {
  Ready();
  const std::string Key = F.Name + "\n" + std::to_string(F.Height) + "\n" + std::to_string(F.Style);
  auto& Slot = Open[Key];
  // If the constructor throws, the slot stays null and the next request tries again.
  if (!Slot) Slot = std::make_unique<TFreeTypeFont>(Library, F);
  return *Slot;
}
