#pragma once
// The one size a font is asked for where a window system takes the character
// height and fits no cell itself: the page's CSS font size, the headless
// boxes, the page's first form before the program runs.

struct TFont;

// The character height in pixels for the font's Height. A negative height is
// that height itself; a positive one is the cell height, ascent and descent
// together, of which the character takes three quarters, so that the cell the
// density rule measures fits in the height asked. Never below one pixel.
int FontPixels(const TFont& Font);
