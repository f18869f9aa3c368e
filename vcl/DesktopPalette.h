#pragma once
// Following the desktop's colours: a window system says which palette the
// desktop asks for, at the start and whenever that changes, and the layer
// makes it current and has every window painted afresh in it.

#include "Palette.h"

// Where Kind is not the current palette it becomes current, and every form
// that has a window (a box shown over the others too) and each of its
// controls' windows is told through its driver's PaletteChanged: painted
// afresh as a repaint paints it, so what was drawn is gone.
void DesktopPaletteChanged(TPaletteKind Kind);
// The same for colours the desktop gives itself (a Desktop palette).
void DesktopPaletteChanged(const TPalette& Colors);
