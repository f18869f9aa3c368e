#pragma once
// Components: ownership, names, properties set by name, published fields and
// handlers found by name, and the registry of classes a description may create.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The layer's errors; the message is the platform's or the reader's, as given.
class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A stored description that cannot be read: the message names the fault and its line.
class EReadError : public Exception {
public:
  using Exception::Exception;
};
class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};

// Text for a message, in single quotes as a description writes a string: a
// quote doubled, a control character as #N outside the quotes ('a'#13'b'), so
// that whatever a file holds, the message stays on one printable line. The
// C1 controls (U+0080 to U+009F) go as #N too: a terminal obeys them as well.
std::string Quote(std::string_view Text);
// What a peer, a server or the environment said, for a line of ours: quoted
// as above and cut to its first MaxOutsideText bytes (at a character's
// start), with how much was left out, so that no one can fill the terminal.
constexpr std::size_t MaxOutsideText = 200;
std::string QuoteOutside(std::string_view Text);

// One property value as a description states it.
struct TValue {
  enum class TKind { Integer, String, Identifier, Set };
  TKind Kind = TKind::Integer;
  long long Integer = 0;
  std::string Text;                 // string (UTF-8) or identifier
  std::vector<std::string> Members; // set
  int Line = 0;

  // Each throws EReadError saying what was expected and what was found.
  int AsInteger() const;
  const std::string& AsString() const;
  const std::string& AsIdentifier() const;
  bool AsBoolean() const;
  std::string Describe() const;
};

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
