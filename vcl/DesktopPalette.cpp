#include "DesktopPalette.h"

#include <algorithm>
#include <vector>

#include "Application.h"
#include "Form.h"
#include "WindowSystem.h"

namespace {

void Repaint(TControl& Control) {
  if (TWindowDriver* D = Control.Driver()) D->PaletteChanged();
  for (TControl* Child : Control.Controls()) Repaint(*Child);
}

void RepaintAll() {
  std::vector<TForm*> Forms;
  for (TComponent* C : Application.Components())
    if (auto* F = dynamic_cast<TForm*>(C)) Forms.push_back(F);
  // A box the layer shows for the application belongs to no one.
  if (TForm* Modal = Application.ModalForm(); Modal && std::find(Forms.begin(), Forms.end(), Modal) == Forms.end())
    Forms.push_back(Modal);
  for (TForm* F : Forms) Application.Guarded(F, [F] { Repaint(*F); });
}

}  // namespace

void DesktopPaletteChanged(TPaletteKind Kind) {
  if (Kind == CurrentPalette() || Kind == TPaletteKind::Desktop) return;
  SetCurrentPalette(Kind);
  RepaintAll();
}

void DesktopPaletteChanged(const TPalette& Colors) {
  if (CurrentPalette() == TPaletteKind::Desktop && PaletteOf(TPaletteKind::Desktop) == Colors) return;
  SetCurrentPalette(Colors);
  RepaintAll();
}
