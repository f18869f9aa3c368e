#include "StdCtrls.h"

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
