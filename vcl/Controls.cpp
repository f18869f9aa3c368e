#include "Controls.h"

#include "ChildList.h"
#include "XConnection.h"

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
    if (FParent->FHandle) CreateHandle();
  }
}

const TFont& TControl::Font() const {
  static const TFont Default;
  return FParent ? FParent->Font() : Default;
}

void TControl::CreateHandle() {
  if (FHandle) return;
  if (FParent && !FParent->FHandle) return;  // made along with its parent's
  FHandle = CreateWindow(FParent ? FParent->FHandle : 0);
  Server().Register(FHandle, this);
  for (TControl* Child : Children) Child->CreateHandle();
}

void TControl::DestroyHandle() {
  if (!FHandle) return;
  for (TControl* Child : Children) Child->DestroyHandle();
  if (ServerIsOpen()) {
    Server().Unregister(FHandle);
    XDestroyWindow(Server().Dpy, FHandle);
  }
  FHandle = 0;
}

void TControl::HandleDestroyed() {
  for (TControl* Child : Children) Child->HandleDestroyed();
  if (FHandle && ServerIsOpen()) Server().Unregister(FHandle);
  FHandle = 0;
}
