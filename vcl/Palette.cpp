#include "Palette.h"

namespace {

// Greys read the same as 0xRRGGBB and 0xBBGGRR.
constexpr TPalette Light{0x000000, 0xF0F0F0, 0xA0A0A0, 0xFFFFFF, 0x696969,
                         0x3B3B3B, 0x9A9A9A, 0xFFFFFF, 0xEEEEEE, 0x202020, 0x5E5E5E};
// The face dark enough that the figure's green (3.2:1) and red (4.1:1) stand
// out on it as well as its text (14:1): lighter greys lose the green first.
constexpr TPalette Dark{0xF0F0F0, 0x202020, 0x141414, 0x707070, 0x000000,
                        0x101010, 0x3A3A3A, 0xFFFFFF, 0xB0B0B0, 0x000000, 0x505050};
// Black and white only, as contrast themes have them: the bevel is all in
// the text's colour, a press showing by which sides are thick.
constexpr TPalette HighContrastLight{0x000000, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
                                     0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x808080};
constexpr TPalette HighContrastDark{0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                    0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x808080};

TPaletteKind Current = TPaletteKind::Light;
TPalette Desktop = Light;

}  // namespace

TPaletteKind PaletteFor(bool PreferDark, bool HighContrast) {
  if (HighContrast) return PreferDark ? TPaletteKind::HighContrastDark : TPaletteKind::HighContrastLight;
  return PreferDark ? TPaletteKind::Dark : TPaletteKind::Light;
}

const TPalette& PaletteOf(TPaletteKind Kind) {
  switch (Kind) {
    case TPaletteKind::Dark: return Dark;
    case TPaletteKind::HighContrastLight: return HighContrastLight;
    case TPaletteKind::HighContrastDark: return HighContrastDark;
    case TPaletteKind::Desktop: return Desktop;
    default: return Light;
  }
}

TPaletteKind CurrentPalette() { return Current; }

void SetCurrentPalette(TPaletteKind Kind) { Current = Kind; }

void SetCurrentPalette(const TPalette& Colors) {
  Desktop = Colors;
  Current = TPaletteKind::Desktop;
}

TPalette DesktopColors(std::uint32_t Face, std::uint32_t Text) {
  return {Text, Face, Text, Text, Text, Text, Face, Face, Text, Text, 0x808080};
}

// By the indices the system colours have always had.
std::uint32_t SystemColorValue(int Index) {
  const TPalette& P = PaletteOf(Current);
  switch (Index) {
    case 2: return P.ActiveCaption;
    case 3: return P.InactiveCaption;
    case 6: return P.WindowFrame;
    case 8: return P.WindowText;
    case 9: return P.CaptionText;
    case 13: return P.Highlight;
    case 15: return P.BtnFace;
    case 16: return P.BtnShadow;
    case 19: return P.InactiveCaptionText;
    case 20: return P.BtnHighlight;
    case 21: return P.DkShadow;
    default: return 0;
  }
}
