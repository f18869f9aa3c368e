#include "DrawnButton.h"

#include "StdCtrls.h"

void TDrawnButton::Paint(TPainter& P) const {
  const int W = FButton.Width, H = FButton.Height;
  const bool Down = FButton.Down();
  P.FillRect(0, 0, W, H, clBtnFace);
  // A two-pixel bevel: raised lights the top-left edges, sunken the bottom-right.
  const TColor OuterLight = Down ? cl3DDkShadow : clBtnHighlight, OuterDark = Down ? clBtnHighlight : cl3DDkShadow;
  P.FillRect(0, 0, W, 1, OuterLight);
  P.FillRect(0, 0, 1, H, OuterLight);
  P.FillRect(0, H - 1, W, 1, OuterDark);
  P.FillRect(W - 1, 0, 1, H, OuterDark);
  if (Down) {
    P.FillRect(1, 1, W - 2, 1, clBtnShadow);
    P.FillRect(1, 1, 1, H - 2, clBtnShadow);
  } else {
    P.FillRect(1, H - 2, W - 2, 1, clBtnShadow);
    P.FillRect(W - 2, 1, 1, H - 2, clBtnShadow);
  }

  const TFont& F = FButton.Font();
  const TTextExtent Text = P.MeasureText(F, FButton.Caption);
  const int Shift = Down ? 1 : 0;
  P.Text(F, (W - Text.Width) / 2 + Shift, (H - (Text.Ascent + Text.Descent)) / 2 + Text.Ascent + Shift,
         FButton.Caption);
  if (FButton.Focused()) P.FocusRect(4, 4, W - 8, H - 8, clWindowText);
}
