#include "Controls.h"

#include "Application.h"
#include "ChildList.h"
#include "WindowSystem.h"

TControl::TControl(TComponent* AOwner, std::string AClassName) : TComponent(AOwner, std::move(AClassName)) {
  DefineProperty("Left", [this](const TValue& V) { Left = V.AsInteger(); });
  DefineProperty("Top", [this](const TValue& V) { Top = V.AsInteger(); });
  DefineProperty("Width", [this](const TValue& V) { Width = V.AsInteger(); });
  DefineProperty("Height", [this](const TValue& V) { Height = V.AsInteger(); });
  DefineProperty("Caption", [this](const TValue& V) { Caption = V.AsString(); });
}

TControl::~TControl() {
  DestroyHandle();
  for (TControl* Child : Children) Child->FParent = nullptr;
  SetParent(nullptr);
}

void TControl::SetParent(TControl* AParent) {
  if (FParent == AParent) return;
  if (FParent) RemoveChild(FParent->Children, this);
  FParent = AParent;
  if (FParent) {
    FParent->Children.push_back(this);
    if (FParent->FDriver) CreateHandle();
  }
}

const TFont& TControl::Font() const {
  static const TFont Default;
  return FParent ? FParent->Font() : Default;
}

void TControl::CreateHandle() {
  if (FDriver) return;
  if (FParent && !FParent->FDriver) return;  // made along with its parent's
  FDriver = CreateDriver();
  if (!FDriver) return;
  for (TControl* Child : Children) Child->CreateHandle();
}

void TControl::DestroyHandle() {
  if (!FDriver) return;
  for (TControl* Child : Children) Child->DestroyHandle();
  FDriver.reset();
}

void TControl::WindowDestroyed() {
  for (TControl* Child : Children) Child->WindowDestroyed();
  if (!FDriver) return;
  FDriver->WindowDestroyed();
  // The backend may be inside this very driver's event handler.
  Application.ReleaseLater(std::move(FDriver));
}
