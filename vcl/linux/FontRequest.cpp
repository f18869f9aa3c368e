#include "FontRequest.h"

TPattern FontRequest(const TFont& F, double Size) {
  TPattern P(FcPatternCreate());
  FcPatternAddString(P.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(F.Name.c_str()));
  FcPatternAddString(P.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddDouble(P.get(), FC_PIXEL_SIZE, Size);
  FcPatternAddInteger(P.get(), FC_WEIGHT, (F.Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
  FcPatternAddInteger(P.get(), FC_SLANT, (F.Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  return P;
}
