#include "DrawnButton.h"

#include "Accessible.h"
#include "StdCtrls.h"

TDrawnButton::TDrawnButton(TButton& Button, std::function<void()> AChanged)
    : FButton(Button), Changed(std::move(AChanged)) {}

bool TDrawnButton::Contains(int X, int Y) const {
  return X >= 0 && Y >= 0 && X < FButton.Width && Y < FButton.Height;
}

// The face is down while the pointer holds it from inside, or Space holds it.
void TDrawnButton::Update() {
  const bool Now = (Held && Inside) || KeyHeld;
  if (Now == FDown) return;
  FDown = Now;
  NotifyAccessibility(TAccessible::ButtonOf(FButton), TAccessibleEvent::Pressed, FDown);
  if (Changed) Changed();
}

void TDrawnButton::PointerDown(int X, int Y) {
  if (!Contains(X, Y)) return;
  Held = Inside = true;
  Update();
}

void TDrawnButton::PointerMove(int X, int Y) {
  if (!Held) return;
  Inside = Contains(X, Y);
  Update();
}

void TDrawnButton::PointerUp(int X, int Y) {
  if (!Held) return;
  Held = false;
  Update();
  if (Contains(X, Y)) FButton.Click();
}

void TDrawnButton::PointerLost() {
  Held = false;
  Update();
}

void TDrawnButton::SpaceDown() {
  KeyHeld = true;
  Update();
}

void TDrawnButton::SpaceUp() {
  if (!KeyHeld) return;
  KeyHeld = false;
  Update();
  FButton.Click();
}

void TDrawnButton::KeyboardLost() {
  KeyHeld = false;
  Update();
}

void TDrawnButton::SetFocused(bool Focused) {
  if (Focused == FFocused) return;
  FFocused = Focused;
  if (Changed) Changed();
}

void TDrawnButton::Paint(TPainter& P) const {
  const int W = FButton.Width, H = FButton.Height;
  P.FillRect(0, 0, W, H, clBtnFace);
  // A two-pixel bevel: raised lights the top-left edges, sunken the bottom-right.
  const TColor OuterLight = FDown ? cl3DDkShadow : clBtnHighlight, OuterDark = FDown ? clBtnHighlight : cl3DDkShadow;
  P.FillRect(0, 0, W, 1, OuterLight);
  P.FillRect(0, 0, 1, H, OuterLight);
  P.FillRect(0, H - 1, W, 1, OuterDark);
  P.FillRect(W - 1, 0, 1, H, OuterDark);
  if (FDown) {
    P.FillRect(1, 1, W - 2, 1, clBtnShadow);
    P.FillRect(1, 1, 1, H - 2, clBtnShadow);
  } else {
    P.FillRect(1, H - 2, W - 2, 1, clBtnShadow);
    P.FillRect(W - 2, 1, 1, H - 2, clBtnShadow);
  }

  const TFont& F = FButton.Font();
  const TTextExtent Text = P.MeasureText(F, FButton.Caption);
  const int Shift = FDown ? 1 : 0;
  P.Text(F, (W - Text.Width) / 2 + Shift, (H - (Text.Ascent + Text.Descent)) / 2 + Text.Ascent + Shift,
         FButton.Caption);
  if (FFocused) P.FocusRect(4, 4, W - 8, H - 8, clWindowText);
}
