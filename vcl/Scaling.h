#pragma once
// The rule that fits a form to the screen's density.

// The densities a form is fitted to: up to five times the stored one, beyond
// which the button the rule makes, with its caption, would no longer fit the
// window, which keeps its stored size.
constexpr int MinPixelsPerInch = 48, MaxPixelsPerInch = 480;

// Fitting a form to the screen's density: the font height scales by
// density/stored density; when the text height in that font differs from the
// stored one, child controls' places and sizes scale by new/stored text height.
int ScaleFontHeight(int Height, int ScreenPixelsPerInch, int StoredPixelsPerInch);
int ScaleByTextHeight(int Value, int NewTextHeight, int StoredTextHeight);
// The width of the lines the layer draws itself (a button's bevel, its focus
// rectangle): 1 pixel at 96 dpi, scaled by the font's ratio and rounded to
// whole pixels, never fewer than 1.
int ScaleLineWidth(int ScreenPixelsPerInch);
