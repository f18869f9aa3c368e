#include "Classes.h"

#include "ChildList.h"

namespace {
std::map<std::string, TComponentFactory, std::less<>>& Registry() {
  static std::map<std::string, TComponentFactory, std::less<>> Classes;
  return Classes;
}
}  // namespace

TComponent::TComponent(TComponent* AOwner, std::string AClassName)
    : FOwner(AOwner), FClassName(std::move(AClassName)) {
  if (FOwner) FOwner->Insert(this);
}

TComponent::~TComponent() {
  while (!Owned.empty()) delete Owned.back();  // each child removes itself
  if (FOwner) FOwner->Remove(this);
}

void TComponent::Remove(TComponent* Child) { RemoveChild(Owned, Child); }

void TComponent::DefineProperty(std::string PropName, std::function<void(const TValue&)> Setter) {
  Properties[std::move(PropName)] = std::move(Setter);
}

void TComponent::DefineEvent(std::string EventName, TNotifyEvent& Slot) { Events[std::move(EventName)] = &Slot; }

void TComponent::SetProperty(const std::string& PropName, const TValue& Value) {
  auto It = Properties.find(PropName);
  if (It == Properties.end()) throw EReadError(FClassName + " has no property " + PropName);
  try {
    It->second(Value);
  } catch (const EReadError& E) {
    throw EReadError(PropName + ": " + E.what());
  }
}

void TComponent::SetEvent(const std::string& EventName, TNotifyEvent Handler) {
  auto It = Events.find(EventName);
  if (It == Events.end()) throw EReadError(FClassName + " has no event " + EventName);
  *It->second = std::move(Handler);
}

const std::function<void(TComponent*)>* TComponent::FindField(const std::string& FieldName) const {
  auto It = Fields.find(FieldName);
  return It == Fields.end() ? nullptr : &It->second;
}

TNotifyEvent TComponent::FindMethod(const std::string& MethodName) const {
  auto It = Methods.find(MethodName);
  return It == Methods.end() ? TNotifyEvent() : It->second;
}

void RegisterClass(const std::string& ClassName, TComponentFactory Factory) {
  Registry()[ClassName] = std::move(Factory);
}

const TComponentFactory* FindClass(const std::string& ClassName) {
  auto It = Registry().find(ClassName);
  return It == Registry().end() ? nullptr : &It->second;
}
