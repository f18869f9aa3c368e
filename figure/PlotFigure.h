#pragma once
// The figure: a red axis climbing at 60° from (200, 200) and the green right
// half of a parabola beside it, written pixel by pixel onto a canvas.

#include "Graphics.h"

// Writes 402 pixels, red then green at each of 201 steps, the same on every
// call and on every CPU. Pixels outside the canvas are the canvas's to drop.
// Then says what it drew, whole and part by part, for a reader who cannot see it.
void PlotFigure(TCanvas& Canvas);

inline constexpr const char* FigureDescription =
    "A red axis climbing at 60° from the point 200, 200, and beside it the green right half of a parabola.";
// Its parts, for a reader told what remains once some of it is erased.
inline constexpr const char* AxisName = "the red axis";
inline constexpr const char* CurveName = "the green curve";
