#pragma once
// What X's and Wayland's text ask of fontconfig for a form's font, and the
// owners of what fontconfig hands back.

#include <fontconfig/fontconfig.h>

#include <functional>
#include <memory>
#include <vector>

#include "Controls.h"

struct TPatternFree {
  void operator()(FcPattern* P) const { FcPatternDestroy(P); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternFree>;

struct TFontSetFree {
  void operator()(FcFontSet* S) const { FcFontSetDestroy(S); }
};
using TFontSet = std::unique_ptr<FcFontSet, TFontSetFree>;

// The font as asked at Size pixels, before fontconfig's substitutions. A
// family the system lacks falls back to sans-serif, not to whatever the default is.
TPattern FontRequest(const TFont& Font, double Size);

// Opens the font at the size its height asks for, through OpenAt, which opens
// it at a size in pixels (again and again, closing what it opened before) and
// gives its cell height. A negative height is the character size itself; a
// positive one is the cell height, and the font is shrunk until its cell fits.
void OpenToHeight(const TFont& Font, const std::function<int(double Size)>& OpenAt);

// Fontconfig's ranking of the installed fonts, best first, for Request with
// Characters in it: how a character missing from the chosen font finds one
// that has it. Asked is set to the pattern the ranking answered, which
// FcFontRenderPrepare wants with a candidate.
TFontSet RankForCharacters(FcPattern* Request, const std::vector<FcChar32>& Characters, TPattern& Asked);

// Whether a font fontconfig listed has C.
bool HasCharacter(FcPattern* Font, FcChar32 C);

// One line on standard error naming the characters no installed font has,
// which show as boxes: silently, the user would think the program broken.
// Nothing when there are none.
void SayCharactersLacking(const std::vector<FcChar32>& Lacking);
