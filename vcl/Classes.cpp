#include "Classes.h"

#include "ChildList.h"

namespace {
std::map<std::string, TComponentFactory, std::less<>>& Registry() {
  static std::map<std::string, TComponentFactory, std::less<>> Classes;
  return Classes;
}
}  // namespace

std::string Quote(std::string_view Text) {
  std::string Out;
  bool Open = false;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    unsigned Code = static_cast<unsigned char>(C);
    // A C1 control is two bytes in UTF-8: C2 80 to C2 9F.
    const auto Next = I + 1 < Text.size() ? static_cast<unsigned char>(Text[I + 1]) : 0u;
    const bool C1 = Code == 0xC2 && Next >= 0x80 && Next <= 0x9F;
    if (C1) {
      Code = Next;
      ++I;
    }
    if (Code < 0x20 || Code == 0x7F || C1) {
      if (Open) Out += '\'';
      Open = false;
      Out.append("#").append(std::to_string(Code));
      continue;
    }
    if (!Open) Out += '\'';
    Open = true;
    Out += C;
    if (C == '\'') Out += '\'';
  }
  if (Open) Out += '\'';
  return Out.empty() ? "''" : Out;
}

std::string QuoteOutside(std::string_view Text) {
  if (Text.size() <= MaxOutsideText) return Quote(Text);
  std::size_t Cut = MaxOutsideText;
  // Back to a character's first byte, so that no character is cut in two.
  while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80) --Cut;
  return Quote(Text.substr(0, Cut)) + "... (" + std::to_string(Text.size() - Cut) + " bytes more)";
}

std::string TValue::Describe() const {
  switch (Kind) {
    case TKind::Integer: return "the integer " + std::to_string(Integer);
    case TKind::String: return "the string " + Quote(Text);
    case TKind::Identifier: return "'" + Text + "'";
    case TKind::Set: return "a set";
  }
  return "a value";
}

int TValue::AsInteger() const {
  if (Kind != TKind::Integer) throw EReadError("expected an integer, found " + Describe());
  if (Integer < INT32_MIN || Integer > INT32_MAX) throw EReadError("integer out of range: " + std::to_string(Integer));
  return static_cast<int>(Integer);
}

const std::string& TValue::AsString() const {
  if (Kind != TKind::String) throw EReadError("expected a string, found " + Describe());
  return Text;
}

const std::string& TValue::AsIdentifier() const {
  if (Kind != TKind::Identifier) throw EReadError("expected a name, found " + Describe());
  return Text;
}

bool TValue::AsBoolean() const {
  if (Kind == TKind::Identifier && Text == "True") return true;
  if (Kind == TKind::Identifier && Text == "False") return false;
  throw EReadError("expected True or False, found " + Describe());
}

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
