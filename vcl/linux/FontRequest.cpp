/*
 * Builds fontconfig patterns and searches the installed fonts with them. A pattern from
 * FontRequest, once its caller has had it substituted, goes to RankForCharacters; HasCharacter
 * then sifts the ranked candidates, and SayCharactersLacking reports what none of them covers.
 */
#include "FontRequest.h"

#include <cstdio>
#include <string>

#include "Application.h"

TPattern FontRequest(const TFont& F, double Size) {
  TPattern P(FcPatternCreate());
  FcPatternAddString(P.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(F.Name.c_str()));
  FcPatternAddString(P.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddDouble(P.get(), FC_PIXEL_SIZE, Size);
  FcPatternAddInteger(P.get(), FC_WEIGHT, (F.Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
  FcPatternAddInteger(P.get(), FC_SLANT, (F.Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  return P;
}

TFontSet RankForCharacters(FcPattern* Request, const std::vector<FcChar32>& Characters, TPattern& Asked) {
  FcCharSet* Wanted = FcCharSetCreate();
  for (FcChar32 C : Characters) FcCharSetAddChar(Wanted, C);
  Asked.reset(FcPatternDuplicate(Request));
  // A charset already in the copy would stand ahead of the wanted one; Request itself stays as it
  // was.
  FcPatternDel(Asked.get(), FC_CHARSET);
  FcPatternAddCharSet(Asked.get(), FC_CHARSET, Wanted);
  FcCharSetDestroy(Wanted);
  FcResult Result;
  // FcTrue trims fonts that cover nothing beyond those ranked before them.
  return TFontSet(FcFontSort(nullptr, Asked.get(), FcTrue, nullptr, &Result));
}

bool HasCharacter(FcPattern* Font, FcChar32 C) {
  FcCharSet* Has = nullptr;
  return FcPatternGetCharSet(Font, FC_CHARSET, 0, &Has) == FcResultMatch && FcCharSetHasChar(Has, C);
}

void SayCharactersLacking(const std::vector<FcChar32>& Lacking) {
  if (Lacking.empty()) return;
  std::string Codes;
  for (FcChar32 C : Lacking) {
    char Code[16];
    // At least four digits: 0x41 gives U+0041, 0x1F600 gives U+1F600.
    std::snprintf(Code, sizeof Code, " U+%04X", static_cast<unsigned>(C));
    Codes += Code;
  }
  std::fprintf(stderr, "%s: no installed font has the characters%s; they show as boxes\n", Application.Title.c_str(),
               Codes.c_str());
}
