#include "StdCtrls.h"

#include "AccessibleEvents.h"
#include "WindowSystem.h"

namespace {
const TRegisteredClass<TButton> Registered("TButton");
}  // namespace

TButton::TButton(TComponent* AOwner) : TControl(AOwner, "TButton") {
  Width = 75;
  Height = 25;
  DefineProperty("TabOrder", [this](const TValue& V) { TabOrder = V.AsInteger(); });
  DefineProperty("Cancel", [this](const TValue& V) { Cancel = V.AsBoolean(); });
  DefineEvent("OnClick", OnClick);
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

std::unique_ptr<TWindowDriver> TButton::CreateDriver() {
  TFormDriver* Container = Parent() ? Parent()->ContainerDriver() : nullptr;
  if (!Container) return nullptr;
  return Container->CreateButton(*this);
}

bool TButton::Contains(int X, int Y) const { return X >= 0 && Y >= 0 && X < Width && Y < Height; }

void TButton::Changed() {
  if (TWindowDriver* D = Driver()) D->Repaint();
}

void TButton::Update() {
  const bool Now = (FHeld && Inside) || KeyHeld;
  if (Now == FDown) return;
  FDown = Now;
  NotifyAccessibility(TAccessibleKind::Button, *this, TAccessibleEvent::Pressed, FDown);
  Changed();
}

void TButton::PointerDown(int X, int Y) {
  if (!Contains(X, Y)) return;
  FHeld = Inside = true;
  Update();
}

void TButton::PointerMove(int X, int Y) {
  if (!FHeld) return;
  Inside = Contains(X, Y);
  Update();
}

void TButton::PointerLeft() {
  if (!FHeld) return;
  Inside = false;
  Update();
}

void TButton::PointerUp(int X, int Y) {
  if (!FHeld) return;
  FHeld = false;
  Update();
  if (Contains(X, Y)) Click();
}

void TButton::PointerLost() {
  FHeld = false;
  Update();
}

void TButton::SpaceDown() {
  KeyHeld = true;
  Update();
}

void TButton::SpaceUp() {
  if (!KeyHeld) return;
  KeyHeld = false;
  Update();
  Click();
}

void TButton::KeyboardLost() {
  KeyHeld = false;
  Update();
}

void TButton::SetFocused(bool AFocused) {
  if (AFocused == FFocused) return;
  FFocused = AFocused;
  Changed();
}

// Silently: there is no face left to draw, and the reader hears of the window's end.
void TButton::WindowDestroyed() {
  FDown = FHeld = Inside = KeyHeld = FFocused = false;
  TControl::WindowDestroyed();
}
