#pragma once
// Components: ownership, names, properties set by name, published fields and
// handlers found by name, and the registry of classes a description may create.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "PropertyValue.h"

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
public:
  TComponent(TComponent* AOwner, std::string AClassName);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& ClassName() const { return FClassName; }
  std::string Name;

  // Setting a property by name, as a description does. Throws EReadError for
  // an unknown name or an unfitting value.
  void SetProperty(const std::string& PropName, const TValue& Value);
  bool HasEvent(const std::string& EventName) const { return Events.count(EventName) != 0; }
  void SetEvent(const std::string& EventName, TNotifyEvent Handler);

  // A published field or handler of this component, by name; null/empty when none.
  const std::function<void(TComponent*)>* FindField(const std::string& FieldName) const;
  TNotifyEvent FindMethod(const std::string& MethodName) const;

  const std::vector<TComponent*>& Components() const { return Owned; }

protected:
  void DefineProperty(std::string PropName, std::function<void(const TValue&)> Setter);
  void DefineEvent(std::string EventName, TNotifyEvent& Slot);

  // A field that a description fills with the component of the same name.
  template <class T>
  void Published(std::string FieldName, T*& Field) {
    Fields[std::move(FieldName)] = [&Field](TComponent* C) {
      Field = dynamic_cast<T*>(C);
      if (!Field) throw EReadError("of the wrong class for its field");
    };
  }
  // A handler a description binds to an event by name.
  template <class T>
  void Published(std::string MethodName, void (T::*Method)(TObject*)) {
    Methods[std::move(MethodName)] = [this, Method](TObject* Sender) { (static_cast<T*>(this)->*Method)(Sender); };
  }

private:
  void Insert(TComponent* Child) { Owned.push_back(Child); }
  void Remove(TComponent* Child);

  TComponent* FOwner;
  std::string FClassName;
  std::vector<TComponent*> Owned;
  std::map<std::string, std::function<void(const TValue&)>, std::less<>> Properties;
  std::map<std::string, TNotifyEvent*, std::less<>> Events;
  std::map<std::string, std::function<void(TComponent*)>, std::less<>> Fields;
  std::map<std::string, TNotifyEvent, std::less<>> Methods;
};

// Classes a description may create by name. Each class registers itself with
// one line beside its definition:  static TRegisteredClass<TButton> Registered("TButton");
using TComponentFactory = std::function<TComponent*(TComponent* Owner)>;
void RegisterClass(const std::string& ClassName, TComponentFactory Factory);
const TComponentFactory* FindClass(const std::string& ClassName);

template <class T>
struct TRegisteredClass {
  explicit TRegisteredClass(const std::string& ClassName) {
    RegisterClass(ClassName, [](TComponent* Owner) -> TComponent* { return new T(Owner); });
  }
};
