#pragma once
// The system colours' values: four palettes, the light one of old, a dark
// one, and the two contrast themes in pure black and white. One is current;
// the canvas looks system colours up in it. Nothing here needs a window system.

#include <cstdint>

// Desktop: colours the desktop gives itself (a browser's forced colours).
enum class TPaletteKind { Light, Dark, HighContrastLight, HighContrastDark, Desktop };

// Which palette a desktop's two wishes pick: contrast wins, and its face
// is dark where dark is preferred.
TPaletteKind PaletteFor(bool PreferDark, bool HighContrast);

// Each as 0x00BBGGRR.
struct TPalette {
  std::uint32_t WindowText, BtnFace, BtnShadow, BtnHighlight, DkShadow;
  // A frame the layer draws itself: its title bar, its caption, its outline,
  // and a box held down on the bar.
  std::uint32_t ActiveCaption, InactiveCaption, CaptionText, InactiveCaptionText, WindowFrame, Highlight;
  friend bool operator==(const TPalette&, const TPalette&) = default;
};

// A Desktop palette from a desktop's face and text colours, its bevels and
// frames drawn in the text's, as contrast themes draw them.
TPalette DesktopColors(std::uint32_t Face, std::uint32_t Text);

const TPalette& PaletteOf(TPaletteKind Kind);

// The current palette; Light until set. Desktop's colours are set with it.
TPaletteKind CurrentPalette();
void SetCurrentPalette(TPaletteKind Kind);
void SetCurrentPalette(const TPalette& Desktop);

// The value of system colour Index in the current palette; 0 for an unknown one.
std::uint32_t SystemColorValue(int Index);
