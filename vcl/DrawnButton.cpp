#include "DrawnButton.h"

#include "Form.h"
#include "Scaling.h"
#include "StdCtrls.h"

namespace {

// The density the button's form is fitted to; a button on no form draws as stored.
int DensityOf(const TControl& Control) {
  for (const TControl* C = &Control; C; C = C->Parent())
    if (const auto* F = dynamic_cast<const TForm*>(C)) return F->PixelsPerInch;
  return 96;
}

}  // namespace

void TDrawnButton::Paint(TPainter& P) const {
  const int W = FButton.Width, H = FButton.Height;
  const bool Down = FButton.Down();
  // The lines grow with the density, or the bevel would vanish on a dense screen.
  const int L = ScaleLineWidth(DensityOf(FButton));
  P.FillRect(0, 0, W, H, clBtnFace);
  // A bevel of two lines: raised lights the top-left edges, sunken the bottom-right.
  const TColor OuterLight = Down ? cl3DDkShadow : clBtnHighlight, OuterDark = Down ? clBtnHighlight : cl3DDkShadow;
  P.FillRect(0, 0, W, L, OuterLight);
  P.FillRect(0, 0, L, H, OuterLight);
  P.FillRect(0, H - L, W, L, OuterDark);
  P.FillRect(W - L, 0, L, H, OuterDark);
  if (Down) {
    P.FillRect(L, L, W - 2 * L, L, clBtnShadow);
    P.FillRect(L, L, L, H - 2 * L, clBtnShadow);
  } else {
    P.FillRect(L, H - 2 * L, W - 2 * L, L, clBtnShadow);
    P.FillRect(W - 2 * L, L, L, H - 2 * L, clBtnShadow);
  }

  const TFont& F = FButton.Font();
  const TTextExtent Text = P.MeasureText(F, FButton.Caption);
  const int Shift = Down ? L : 0;
  P.Text(F, (W - Text.Width) / 2 + Shift, (H - (Text.Ascent + Text.Descent)) / 2 + Text.Ascent + Shift,
         FButton.Caption);
  if (FButton.Focused()) P.FocusRect(4 * L, 4 * L, W - 8 * L, H - 8 * L, clWindowText, L);
}
