/*
 * Makes the desktop's palette current, then tells the drivers of the application's forms and their
 * controls, parent before child; a palette already in force changes nothing.
 */
#include "DesktopPalette.h"

#include "Application.h"
#include "Form.h"
#include "WindowSystem.h"

namespace {

void Repaint(TControl& Control) {
  if (TWindowDriver* D = Control.Driver()) D->PaletteChanged();
  for (TControl* Child : Control.Controls()) Repaint(*Child);
}

void RepaintAll() {
  for (TForm* F : Application.Forms()) Application.Guarded(F, [F] { Repaint(*F); });
}

}  // namespace

void DesktopPaletteChanged(TPaletteKind Kind) {
  // Desktop comes with its own colours, so it is left to the overload below.
  if (Kind == CurrentPalette() || Kind == TPaletteKind::Desktop) return;
  SetCurrentPalette(Kind);
  RepaintAll();
}

void DesktopPaletteChanged(const TPalette& Colors) {
  if (CurrentPalette() == TPaletteKind::Desktop && PaletteOf(TPaletteKind::Desktop) == Colors) return;
  SetCurrentPalette(Colors);
  RepaintAll();
}
