#include "AtspiBridge.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Accessible.h"
#include "EventSources.h"
#include "ReaderWatch.h"
#include "SdBus.h"
#include "Utf8.h"

namespace {

constexpr const char* PathPrefix = "/org/a11y/atspi/accessible";
constexpr const char* RootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* CachePath = "/org/a11y/atspi/cache";
constexpr const char* NullPath = "/org/a11y/atspi/null";
constexpr const char* RegistryName = "org.a11y.atspi.Registry";
constexpr const char* ControllerPath = "/org/a11y/atspi/registry/deviceeventcontroller";
constexpr const char* ControllerInterface = "org.a11y.atspi.DeviceEventController";

constexpr const char* AccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* ComponentInterface = "org.a11y.atspi.Component";
constexpr const char* ActionInterface = "org.a11y.atspi.Action";
constexpr const char* ApplicationInterface = "org.a11y.atspi.Application";
constexpr const char* TextInterface = "org.a11y.atspi.Text";
constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";

// AT-SPI's numbers for roles and states.
std::uint32_t RoleNumber(TAccessibleRole R) {
  switch (R) {
    case TAccessibleRole::App: return 75;
    case TAccessibleRole::Frame: return 23;
    case TAccessibleRole::Dialog: return 16;
    case TAccessibleRole::Alert: return 2;
    case TAccessibleRole::PushButton: return 43;
    case TAccessibleRole::DrawingArea: return 18;
    case TAccessibleRole::Label: return 29;
  }
  return 0;
}

const char* RoleName(TAccessibleRole R) {
  switch (R) {
    case TAccessibleRole::App: return "application";
    case TAccessibleRole::Frame: return "frame";
    case TAccessibleRole::Dialog: return "dialog";
    case TAccessibleRole::Alert: return "alert";
    case TAccessibleRole::PushButton: return "push button";
    case TAccessibleRole::DrawingArea: return "drawing area";
    case TAccessibleRole::Label: return "label";
  }
  return "unknown";
}

struct TStateNumber {
  TAccessibleState State;
  unsigned Number;
  const char* Name;
};
constexpr TStateNumber StateNumbers[] = {
    {asActive, 1, "active"},     {asEnabled, 8, "enabled"},     {asFocusable, 11, "focusable"},
    {asFocused, 12, "focused"},  {asModal, 16, "modal"},        {asPressed, 20, "pressed"},
    {asResizable, 21, "resizable"}, {asSensitive, 24, "sensitive"}, {asShowing, 25, "showing"},
    {asVisible, 30, "visible"},  {asDefault, 39, "is-default"},
};

std::string PathOf(const TAccessible& A) {
  if (A.Kind() == TAccessible::TKind::App) return RootPath;
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%s/%c%" PRIu32, PathPrefix, static_cast<char>(A.Kind()), A.Number());
  return Buffer;
}

std::optional<TAccessible> ObjectAt(const char* Path) {
  if (!Path) return std::nullopt;
  if (std::strcmp(Path, RootPath) == 0) return TAccessible::ApplicationObject();
  const std::size_t Prefix = std::strlen(PathPrefix);
  if (std::strncmp(Path, PathPrefix, Prefix) != 0 || Path[Prefix] != '/') return std::nullopt;
  const char* Id = Path + Prefix + 1;
  const char Kind = Id[0];
  if (!Kind || !std::strchr("fbdtnmxc", Kind)) return std::nullopt;
  // Digits only, as we write them: no sign, space or leading zero.
  if (Id[1] < '1' || Id[1] > '9' || std::strlen(Id + 1) > 10) return std::nullopt;
  char* End = nullptr;
  errno = 0;
  const std::uintmax_t Number = std::strtoumax(Id + 1, &End, 10);
  if (!End || *End || errno || Number > UINT32_MAX) return std::nullopt;
  return TAccessible::Find(static_cast<TAccessible::TKind>(Kind), static_cast<std::uint32_t>(Number));
}

bool HasComponent(const TAccessible& A) { return A.Kind() != TAccessible::TKind::App; }
bool HasAction(const TAccessible& A) { return A.ActionCount() > 0; }
bool HasText(const TAccessible& A) { return A.Role() == TAccessibleRole::Label; }

// The characters of UTF-8 text, each as its bytes: a byte of no character is one of its own.
std::vector<std::string> Characters(const std::string& Text) {
  std::vector<std::string> Out;
  for (std::size_t I = 0; I < Text.size();) {
    const std::size_t Start = I;
    DecodeUtf8(Text, I);
    Out.push_back(Text.substr(Start, I - Start));
  }
  return Out;
}

std::string Join(const std::vector<std::string>& Characters, std::int32_t Start, std::int32_t End) {
  const auto Count = static_cast<std::int32_t>(Characters.size());
  if (End < 0 || End > Count) End = Count;
  Start = std::clamp(Start, 0, End);
  std::string Out;
  for (std::int32_t I = Start; I < End; ++I) Out += Characters[static_cast<std::size_t>(I)];
  return Out;
}

class TAtspiBridge : public TScreenReaders, public TEventSource, public TAccessibilityListener {
public:
  explicit TAtspiBridge(TSessionBus& SessionBus)
      : Watch(SessionBus, [this](const std::string& Address) { Address.empty() ? Disconnect() : Connect(Address); }) {}
  ~TAtspiBridge() override { Disconnect(); }

  void Start() {
    const char* Off = std::getenv("NO_AT_BRIDGE");
    if (Off && std::strcmp(Off, "1") == 0) return;
    const char* Address = std::getenv("AT_SPI_BUS_ADDRESS");
    if (Address && *Address)
      Connect(Address);
    else
      Watch.Start();
  }

  TWant Wanted() override {
    TWant W;
    W.Fd = Sd->sd_bus_get_fd(Bus);
    const int Events = Sd->sd_bus_get_events(Bus);
    W.Events = static_cast<short>(Events < 0 ? 0 : Events);
    std::uint64_t Timeout = UINT64_MAX;
    if (Sd->sd_bus_get_timeout(Bus, &Timeout) >= 0) W.Deadline = Timeout;
    // A press asked for while a key waited on the bus is due now.
    if (!Presses.empty()) W.Deadline = 0;
    return W;
  }

  bool OfferKey(const TReaderKey& Key) override;

  void Dispatch() override {
    int R;
    while ((R = Sd->sd_bus_process(Bus, nullptr)) > 0) {
    }
    // The bus is gone: the program carries on without it.
    if (R < 0) return Disconnect();
    // Presses asked for run only now, outside sd-bus's dispatch: a press may
    // open a modal box whose loop serves the bus again.
    while (!Presses.empty()) {
      const std::string Path = Presses.front();
      Presses.erase(Presses.begin());
      if (std::optional<TAccessible> A = ObjectAt(Path.c_str())) A->DoAction(0);
    }
  }

  void Notify(const TAccessible& A, TAccessibleEvent Event, bool On) override {
    if (!Registered) return;
    const std::string Path = PathOf(A);
    switch (Event) {
      case TAccessibleEvent::Activated:
        Emit(Path, "org.a11y.atspi.Event.Window", On ? "Activate" : "Deactivate", "", 0);
        Emit(Path, "org.a11y.atspi.Event.Object", "StateChanged", "active", On);
        break;
      case TAccessibleEvent::Focused:
        Emit(Path, "org.a11y.atspi.Event.Object", "StateChanged", "focused", On);
        break;
      case TAccessibleEvent::Pressed:
        Emit(Path, "org.a11y.atspi.Event.Object", "StateChanged", "pressed", On);
        break;
      case TAccessibleEvent::Shown:
        Emit(Path, "org.a11y.atspi.Event.Window", On ? "Create" : "Destroy", "", 0);
        Emit(Path, "org.a11y.atspi.Event.Object", "StateChanged", "showing", On);
        EmitChildrenChanged(Path, On);
        break;
      case TAccessibleEvent::DescriptionChanged: {
        const std::string Said = A.Description();
        EmitDescription(Path, Said.empty() ? DescriptionGone : Said);
        break;
      }
    }
  }

private:
  void Connect(const std::string& Address) {
    if (Bus || !AccessibilityAddressAllowed(Address)) return;
    Sd = SdBus();
    if (!Sd) return;
    sd_bus* B = nullptr;
    if (Sd->sd_bus_new(&B) < 0) return;
    if (Sd->sd_bus_set_address(B, Address.c_str()) < 0 || Sd->sd_bus_set_bus_client(B, 1) < 0 ||
        Sd->sd_bus_start(B) < 0 || Sd->sd_bus_add_fallback(B, nullptr, PathPrefix, &OnCall, this) < 0 ||
        Sd->sd_bus_add_fallback(B, nullptr, CachePath, &OnCacheCall, this) < 0 ||
        // A registry that restarts knows nothing of us: we embed again.
        Sd->sd_bus_add_match(B, nullptr,
                             "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                             "member='NameOwnerChanged',arg0='org.a11y.atspi.Registry'",
                             &OnRegistryOwner, this) < 0 ||
        // Any reply means the bus has said who we are: only then can we say it
        // to the registry without waiting for it.
        Sd->sd_bus_call_method_async(B, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetId", &OnConnected, this, "") < 0) {
      Sd->sd_bus_close_unref(B);
      return;
    }
    Bus = B;
    AddEventSource(*this);
  }

  void Disconnect() {
    if (!Bus) return;
    if (AccessibilityListener == this) AccessibilityListener = nullptr;
    RemoveEventSource(*this);
    Sd->sd_bus_close_unref(Bus);
    Bus = nullptr;
    Registered = false;
    KeysLate = false;
    EmbedPending = false;
    RegistryOwner.clear();
    EmbeddedWith.clear();
    Presses.clear();
  }

  static int OnKeyAnswer(sd_bus_message* M, void* Self, sd_bus_error*) {
    auto* B = static_cast<TAtspiBridge*>(Self);
    // Only sd-bus's own time-out says the registry is still silent.
    if (!B->Sd->sd_bus_message_is_method_error(M, "org.freedesktop.DBus.Error.NoReply")) B->KeysLate = false;
    std::uint64_t Cookie = 0;
    if (!B->KeyWait.Waiting || B->Sd->sd_bus_message_get_reply_cookie(M, &Cookie) < 0 || Cookie != B->KeyWait.Cookie)
      return 0;
    B->KeyWait.Answered = true;
    int Consumed = 0;
    if (!B->Sd->sd_bus_message_is_method_error(M, nullptr) && B->Sd->sd_bus_message_read(M, "b", &Consumed) >= 0)
      B->KeyWait.Consumed = Consumed != 0;
    return 0;
  }

  static int OnConnected(sd_bus_message* M, void* Self, sd_bus_error*) {
    auto* B = static_cast<TAtspiBridge*>(Self);
    const char* Unique = nullptr;
    if (B->Sd->sd_bus_message_is_method_error(M, nullptr) || B->Sd->sd_bus_get_unique_name(B->Bus, &Unique) < 0) return 0;
    B->Unique = Unique;
    B->Embed();
    return 0;
  }

  // One embedding at a time, with the registry's owner as last told.
  void Embed() {
    EmbedSentTo = RegistryOwner;
    EmbedPending = Sd->sd_bus_call_method_async(Bus, nullptr, RegistryName, RootPath, "org.a11y.atspi.Socket", "Embed",
                                                &OnEmbedded, this, "(so)", Unique.c_str(), RootPath) >= 0;
  }

  static int OnRegistryOwner(sd_bus_message* M, void* Self, sd_bus_error*) {
    auto* B = static_cast<TAtspiBridge*>(Self);
    // Only the bus itself says who owns a name.
    const char* Sender = B->Sd->sd_bus_message_get_sender(M);
    const char* Name = nullptr;
    const char* Old = nullptr;
    const char* New = nullptr;
    if (!Sender || std::strcmp(Sender, "org.freedesktop.DBus") != 0 ||
        B->Sd->sd_bus_message_read(M, "sss", &Name, &Old, &New) < 0 || std::strcmp(Name, RegistryName) != 0)
      return 0;
    B->RegistryOwner = New;
    // The registry that has us, started perhaps by our own embedding.
    if (*New && B->Registered && B->EmbeddedWith == New) return 0;
    // Until the new registry has us, nothing is sent: a key offered now would start one.
    B->Registered = false;
    B->KeysLate = false;
    if (AccessibilityListener == B) AccessibilityListener = nullptr;
    // An embedding under way is checked against the new owner when answered.
    if (*New && !B->Unique.empty() && !B->EmbedPending) B->Embed();
    return 0;
  }

  static int OnEmbedded(sd_bus_message* M, void* Self, sd_bus_error*) {
    auto* B = static_cast<TAtspiBridge*>(Self);
    B->EmbedPending = false;
    const char* Sender = B->Sd->sd_bus_message_get_sender(M);
    const char* Name = nullptr;
    const char* Path = nullptr;
    if (B->Sd->sd_bus_message_is_method_error(M, nullptr) || !Sender ||
        B->Sd->sd_bus_message_read(M, "(so)", &Name, &Path) < 0) {
      // Refused by a registry since replaced: the new one is asked, once per owner.
      if (!B->RegistryOwner.empty() && B->RegistryOwner != B->EmbedSentTo) B->Embed();
      return 0;
    }
    // Answered by a registry since replaced: the new one knows nothing of us.
    if (!B->RegistryOwner.empty() && B->RegistryOwner != Sender) {
      B->Embed();
      return 0;
    }
    B->EmbeddedWith = Sender;
    B->DesktopName = Name;
    B->DesktopPath = Path;
    B->Registered = true;
    AccessibilityListener = B;
    B->AnnounceFocus();
    return 0;
  }

  // A window that got the keyboard before the registry had us is said to be
  // active now, with its focused button: else a reader knows of no focus.
  void AnnounceFocus() {
    for (const TAccessible& Frame : TAccessible::ApplicationObject().Children()) {
      if (!(Frame.States() & asActive)) continue;
      Notify(Frame, TAccessibleEvent::Activated, true);
      for (const TAccessible& Child : Frame.Children())
        if (Child.States() & asFocused) Notify(Child, TAccessibleEvent::Focused, true);
    }
  }

  // Clients ask for the objects in bulk first; none are offered so, and they
  // ask for each in turn.
  static int OnCacheCall(sd_bus_message* M, void* Self, sd_bus_error*) {
    const TSdBus* Sd = static_cast<TAtspiBridge*>(Self)->Sd;
    const char* Member = Sd->sd_bus_message_get_member(M);
    if (!Member || std::strcmp(Member, "GetItems") != 0) return 0;
    sd_bus_message* R = nullptr;
    if (Sd->sd_bus_message_new_method_return(M, &R) < 0) return -ENOMEM;
    Sd->sd_bus_message_append(R, "a((so)(so)(so)iiassusau)", 0);
    const int Sent = Sd->sd_bus_send(static_cast<TAtspiBridge*>(Self)->Bus, R, nullptr);
    Sd->sd_bus_message_unref(R);
    return Sent < 0 ? Sent : 1;
  }

  static int OnCall(sd_bus_message* M, void* Self, sd_bus_error*) {
    return static_cast<TAtspiBridge*>(Self)->Handle(M);
  }

  int Handle(sd_bus_message* M);
  int HandleAccessible(sd_bus_message* M, const TAccessible& A, const std::string& Member, sd_bus_message* R);
  int HandleComponent(sd_bus_message* M, const TAccessible& A, const std::string& Member, sd_bus_message* R);
  int HandleAction(sd_bus_message* M, const TAccessible& A, const std::string& Member, sd_bus_message* R);
  int HandleText(sd_bus_message* M, const TAccessible& A, const std::string& Member, sd_bus_message* R);
  bool AppendProperty(sd_bus_message* R, const TAccessible& A, const std::string& Interface, const std::string& Name);
  int AppendAllProperties(sd_bus_message* R, const TAccessible& A, const std::string& Interface);
  int AppendReference(sd_bus_message* R, const TAccessible& A);
  std::vector<const char*> Interfaces(const TAccessible& A);

  void Emit(const std::string& Path, const char* Interface, const char* Member, const char* Detail, int Detail1);
  void EmitChildrenChanged(const std::string& ChildPath, bool Added);
  void EmitDescription(const std::string& Path, const std::string& Description);

  const TSdBus* Sd = nullptr;
  sd_bus* Bus = nullptr;
  TReaderWatch Watch;
  bool Registered = false;
  std::string Unique, DesktopName = RegistryName, DesktopPath = RootPath;
  std::int32_t ApplicationId = 0;
  std::vector<std::string> Presses;
  // The key being offered, and whether the registry missed a key's deadline
  // and has not answered since.
  struct {
    bool Waiting = false, Answered = false, Consumed = false;
    std::uint64_t Cookie = 0;
  } KeyWait;
  bool KeysLate = false;
  // The registry's owner as the bus last said, the one that embedded us, and
  // the one an embedding under way was sent to.
  std::string RegistryOwner, EmbeddedWith, EmbedSentTo;
  bool EmbedPending = false;
};

bool TAtspiBridge::OfferKey(const TReaderKey& Key) {
  // A registry gone with no successor: this key, offered as to it, lets the
  // bus start one, which embeds us when it takes the name.
  const bool Restarting = !Registered && Bus && !Unique.empty() && RegistryOwner.empty() && !EmbedPending;
  if (!Registered && !Restarting) return false;
  sd_bus_message* M = nullptr;
  if (Sd->sd_bus_message_new_method_call(Bus, &M, RegistryName, ControllerPath, ControllerInterface,
                                         "NotifyListenersSync") < 0)
    return false;
  std::unique_ptr<sd_bus_message, sd_bus_message* (*)(sd_bus_message*)> Call(M, Sd->sd_bus_message_unref);
  // AT-SPI's device event: type (0 pressed, 1 released), id (the keysym), the
  // hardware code, the modifiers, the time stamp, the string, and whether it is text.
  // The registry reads the code and the modifiers as signed, whatever its
  // introspection says.
  if (Sd->sd_bus_message_append(M, "(uiiiisb)", Key.Pressed ? 0u : 1u, static_cast<std::int32_t>(Key.Symbol),
                                static_cast<std::int32_t>(Key.Code), static_cast<std::int32_t>(Key.Modifiers),
                                static_cast<std::int32_t>(Key.Time), Key.Text.c_str(), static_cast<int>(Key.IsText)) < 0)
    return false;
  // Answered after its deadline, or never: sd-bus's own time-out ends it.
  if (Sd->sd_bus_call_async(Bus, nullptr, M, &OnKeyAnswer, this, 0) < 0) return false;
  if (KeysLate) return false;
  std::uint64_t Cookie = 0;
  if (Sd->sd_bus_message_get_cookie(M, &Cookie) < 0) return false;
  KeyWait = {true, false, false, Cookie};
  // Only the bus is served meanwhile: its calls are answered (a press they ask
  // for waits for the loop), and the window's own events wait in their queue.
  const std::uint64_t End = MonotonicMicroseconds() + KeyDeadlineMs * 1000ull;
  while (!KeyWait.Answered) {
    const int R = Sd->sd_bus_process(Bus, nullptr);
    if (R < 0) break;  // the loop's next dispatch finds the bus gone
    if (R > 0) continue;
    const std::uint64_t Now = MonotonicMicroseconds();
    if (Now >= End) break;
    if (Sd->sd_bus_wait(Bus, End - Now) < 0) break;
  }
  KeyWait.Waiting = false;
  if (!KeyWait.Answered) KeysLate = true;
  return KeyWait.Answered && KeyWait.Consumed;
}

std::vector<const char*> TAtspiBridge::Interfaces(const TAccessible& A) {
  std::vector<const char*> Out{AccessibleInterface};
  if (A.Kind() == TAccessible::TKind::App) Out.push_back(ApplicationInterface);
  if (HasComponent(A)) Out.push_back(ComponentInterface);
  if (HasAction(A)) Out.push_back(ActionInterface);
  if (HasText(A)) Out.push_back(TextInterface);
  return Out;
}

int TAtspiBridge::AppendReference(sd_bus_message* R, const TAccessible& A) {
  return Sd->sd_bus_message_append(R, "(so)", Unique.c_str(), PathOf(A).c_str());
}

// One property as a variant, or false for none such.
bool TAtspiBridge::AppendProperty(sd_bus_message* R, const TAccessible& A, const std::string& Interface,
                                  const std::string& Name) {
  auto Variant = [&](const char* Type, auto... Values) {
    Sd->sd_bus_message_open_container(R, 'v', Type);
    Sd->sd_bus_message_append(R, Type, Values...);
    Sd->sd_bus_message_close_container(R);
    return true;
  };
  if (Interface == AccessibleInterface) {
    if (Name == "Name") return Variant("s", A.Name().c_str());
    if (Name == "Description") return Variant("s", A.Description().c_str());
    if (Name == "Locale") return Variant("s", std::setlocale(LC_MESSAGES, nullptr));
    if (Name == "AccessibleId") return Variant("s", "");
    if (Name == "HelpText") return Variant("s", "");
    if (Name == "ChildCount") return Variant("i", static_cast<std::int32_t>(A.Children().size()));
    if (Name == "Parent") {
      if (std::optional<TAccessible> P = A.Parent())
        return Variant("(so)", Unique.c_str(), PathOf(*P).c_str());
      return Variant("(so)", DesktopName.c_str(), DesktopPath.c_str());
    }
  } else if (Interface == ApplicationInterface && A.Kind() == TAccessible::TKind::App) {
    if (Name == "ToolkitName") return Variant("s", "vcl");
    if (Name == "Version") return Variant("s", "1.0");
    if (Name == "AtspiVersion") return Variant("s", "2.1");
    if (Name == "Id") return Variant("i", ApplicationId);
  } else if (Interface == ActionInterface && HasAction(A)) {
    if (Name == "NActions") return Variant("i", static_cast<std::int32_t>(A.ActionCount()));
  } else if (Interface == TextInterface && HasText(A)) {
    if (Name == "CharacterCount") return Variant("i", static_cast<std::int32_t>(Characters(A.Text()).size()));
    if (Name == "CaretOffset") return Variant("i", 0);
  }
  return false;
}

int TAtspiBridge::AppendAllProperties(sd_bus_message* R, const TAccessible& A, const std::string& Interface) {
  static const std::vector<std::pair<const char*, std::vector<const char*>>> Names = {
      {AccessibleInterface, {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "HelpText"}},
      {ApplicationInterface, {"ToolkitName", "Version", "AtspiVersion", "Id"}},
      {ActionInterface, {"NActions"}},
      {TextInterface, {"CharacterCount", "CaretOffset"}},
  };
  Sd->sd_bus_message_open_container(R, 'a', "{sv}");
  for (const auto& [Iface, Props] : Names)
    if (Interface == Iface)
      for (const char* Name : Props) {
        Sd->sd_bus_message_open_container(R, 'e', "sv");
        Sd->sd_bus_message_append(R, "s", Name);
        if (!AppendProperty(R, A, Interface, Name)) Sd->sd_bus_message_append(R, "v", "s", "");
        Sd->sd_bus_message_close_container(R);
      }
  return Sd->sd_bus_message_close_container(R);
}

int TAtspiBridge::Handle(sd_bus_message* M) {
  const char* Path = Sd->sd_bus_message_get_path(M);
  const char* InterfaceText = Sd->sd_bus_message_get_interface(M);
  const char* MemberText = Sd->sd_bus_message_get_member(M);
  if (!InterfaceText || !MemberText) return 0;
  const std::string Interface = InterfaceText, Member = MemberText;
  std::optional<TAccessible> Found = ObjectAt(Path);
  if (!Found)
    return Sd->sd_bus_reply_method_errorf(M, "org.freedesktop.DBus.Error.UnknownObject", "No object at %s", Path);
  const TAccessible& A = *Found;

  sd_bus_message* R = nullptr;
  if (Sd->sd_bus_message_new_method_return(M, &R) < 0) return -ENOMEM;
  std::unique_ptr<sd_bus_message, sd_bus_message* (*)(sd_bus_message*)> Reply(R, Sd->sd_bus_message_unref);
  int Done = 0;
  if (Interface == PropertiesInterface) {
    const char* Iface = nullptr;
    const char* Name = nullptr;
    if (Member == "Get" && Sd->sd_bus_message_read(M, "ss", &Iface, &Name) >= 0) {
      if (!AppendProperty(R, A, Iface, Name))
        return Sd->sd_bus_reply_method_errorf(M, "org.freedesktop.DBus.Error.UnknownProperty", "No property %s",
                                              Name);
      Done = 1;
    } else if (Member == "GetAll" && Sd->sd_bus_message_read(M, "s", &Iface) >= 0) {
      AppendAllProperties(R, A, Iface);
      Done = 1;
    } else if (Member == "Set" && Sd->sd_bus_message_read(M, "ss", &Iface, &Name) >= 0) {
      // The registry numbers the application; nothing else may be set.
      std::int32_t Id = 0;
      if (std::strcmp(Iface, ApplicationInterface) != 0 || std::strcmp(Name, "Id") != 0 ||
          Sd->sd_bus_message_read(M, "v", "i", &Id) < 0)
        return Sd->sd_bus_reply_method_errorf(M, "org.freedesktop.DBus.Error.PropertyReadOnly", "%s is read-only",
                                              Name);
      ApplicationId = Id;
      Done = 1;
    }
  } else if (Interface == "org.freedesktop.DBus.Introspectable" && Member == "Introspect") {
    std::string Xml = "<node>";
    for (const char* I : Interfaces(A)) Xml += std::string("<interface name=\"") + I + "\"/>";
    Xml += "</node>";
    Sd->sd_bus_message_append(R, "s", Xml.c_str());
    Done = 1;
  } else if (Interface == AccessibleInterface) {
    Done = HandleAccessible(M, A, Member, R);
  } else if (Interface == ComponentInterface && HasComponent(A)) {
    Done = HandleComponent(M, A, Member, R);
  } else if (Interface == ActionInterface && HasAction(A)) {
    Done = HandleAction(M, A, Member, R);
  } else if (Interface == TextInterface && HasText(A)) {
    Done = HandleText(M, A, Member, R);
  } else if (Interface == ApplicationInterface && A.Kind() == TAccessible::TKind::App &&
             Member == "GetLocale") {
    Sd->sd_bus_message_append(R, "s", std::setlocale(LC_MESSAGES, nullptr));
    Done = 1;
  }
  if (Done <= 0) return Done;
  return Sd->sd_bus_send(Bus, R, nullptr);
}

int TAtspiBridge::HandleAccessible(sd_bus_message* M, const TAccessible& A, const std::string& Member,
                                   sd_bus_message* R) {
  if (Member == "GetRole") return Sd->sd_bus_message_append(R, "u", RoleNumber(A.Role())) >= 0;
  if (Member == "GetRoleName" || Member == "GetLocalizedRoleName")
    return Sd->sd_bus_message_append(R, "s", RoleName(A.Role())) >= 0;
  if (Member == "GetState") {
    std::uint32_t Words[2] = {0, 0};
    const unsigned States = A.States();
    for (const TStateNumber& S : StateNumbers)
      if (States & S.State) Words[S.Number / 32] |= 1u << (S.Number % 32);
    return Sd->sd_bus_message_append(R, "au", 2, Words[0], Words[1]) >= 0;
  }
  if (Member == "GetAttributes") return Sd->sd_bus_message_append(R, "a{ss}", 1, "toolkit", "vcl") >= 0;
  if (Member == "GetApplication") return AppendReference(R, TAccessible::ApplicationObject()) >= 0;
  if (Member == "GetIndexInParent") return Sd->sd_bus_message_append(R, "i", A.IndexInParent()) >= 0;
  if (Member == "GetRelationSet") return Sd->sd_bus_message_append(R, "a(ua(so))", 0) >= 0;
  if (Member == "GetInterfaces") {
    Sd->sd_bus_message_open_container(R, 'a', "s");
    for (const char* I : Interfaces(A)) Sd->sd_bus_message_append(R, "s", I);
    return Sd->sd_bus_message_close_container(R) >= 0;
  }
  if (Member == "GetChildren") {
    Sd->sd_bus_message_open_container(R, 'a', "(so)");
    for (const TAccessible& C : A.Children()) AppendReference(R, C);
    return Sd->sd_bus_message_close_container(R) >= 0;
  }
  if (Member == "GetChildAtIndex") {
    std::int32_t Index = 0;
    if (Sd->sd_bus_message_read(M, "i", &Index) < 0) return -EINVAL;
    const std::vector<TAccessible> Children = A.Children();
    if (Index < 0 || static_cast<std::size_t>(Index) >= Children.size())
      return Sd->sd_bus_message_append(R, "(so)", Unique.c_str(), NullPath) >= 0;
    return AppendReference(R, Children[static_cast<std::size_t>(Index)]) >= 0;
  }
  return 0;
}

int TAtspiBridge::HandleComponent(sd_bus_message* M, const TAccessible& A, const std::string& Member,
                                  sd_bus_message* R) {
  // Coordinates: 0 the screen's, 1 the window's, 2 the parent's; a form's
  // client area is the window, and the parent of what is in it.
  auto ExtentsIn = [&](std::uint32_t Type) {
    if (Type == 0) return A.Extents(true);
    if (A.Kind() == TAccessible::TKind::Frame) {
      TAccessibleRect E = A.Extents(false);
      E.X = E.Y = 0;
      return E;
    }
    return A.Extents(false);
  };
  if (Member == "GetExtents") {
    std::uint32_t Type = 0;
    if (Sd->sd_bus_message_read(M, "u", &Type) < 0) return -EINVAL;
    const TAccessibleRect E = ExtentsIn(Type);
    return Sd->sd_bus_message_append(R, "(iiii)", E.X, E.Y, E.Width, E.Height) >= 0;
  }
  if (Member == "GetPosition") {
    std::uint32_t Type = 0;
    if (Sd->sd_bus_message_read(M, "u", &Type) < 0) return -EINVAL;
    const TAccessibleRect E = ExtentsIn(Type);
    return Sd->sd_bus_message_append(R, "ii", E.X, E.Y) >= 0;
  }
  if (Member == "GetSize") {
    const TAccessibleRect E = A.Extents(false);
    return Sd->sd_bus_message_append(R, "ii", E.Width, E.Height) >= 0;
  }
  if (Member == "Contains" || Member == "GetAccessibleAtPoint") {
    std::int32_t X = 0, Y = 0;
    std::uint32_t Type = 0;
    if (Sd->sd_bus_message_read(M, "iiu", &X, &Y, &Type) < 0) return -EINVAL;
    auto Inside = [&](const TAccessible& O) {
      TAccessibleRect E = Type == 0 ? O.Extents(true) : O.Extents(false);
      if (Type != 0 && O.Kind() == TAccessible::TKind::Frame) E.X = E.Y = 0;
      // Wider than the coordinates, so that no place or size overflows the sum.
      const std::int64_t Right = std::int64_t{E.X} + E.Width, Bottom = std::int64_t{E.Y} + E.Height;
      return X >= E.X && Y >= E.Y && X < Right && Y < Bottom;
    };
    if (Member == "Contains") return Sd->sd_bus_message_append(R, "b", static_cast<int>(Inside(A))) >= 0;
    for (const TAccessible& C : A.Children())
      if (Inside(C)) return AppendReference(R, C) >= 0;
    return Sd->sd_bus_message_append(R, "(so)", Unique.c_str(), NullPath) >= 0;
  }
  if (Member == "GetLayer") return Sd->sd_bus_message_append(R, "u", A.Kind() == TAccessible::TKind::Frame ? 7u : 3u) >= 0;
  if (Member == "GetMDIZOrder") return Sd->sd_bus_message_append(R, "n", static_cast<std::int16_t>(-1)) >= 0;
  if (Member == "GetAlpha") return Sd->sd_bus_message_append(R, "d", 1.0) >= 0;
  if (Member == "GrabFocus") return Sd->sd_bus_message_append(R, "b", static_cast<int>(A.GrabFocus())) >= 0;
  return 0;
}

int TAtspiBridge::HandleAction(sd_bus_message* M, const TAccessible& A, const std::string& Member,
                               sd_bus_message* R) {
  if (Member == "GetActions") {
    Sd->sd_bus_message_open_container(R, 'a', "(sss)");
    for (int I = 0; I < A.ActionCount(); ++I)
      Sd->sd_bus_message_append(R, "(sss)", A.ActionName(I).c_str(), A.ActionDescription(I).c_str(), "");
    return Sd->sd_bus_message_close_container(R) >= 0;
  }
  std::int32_t Index = 0;
  if (Sd->sd_bus_message_read(M, "i", &Index) < 0) return -EINVAL;
  if (Member == "GetName" || Member == "GetLocalizedName")
    return Sd->sd_bus_message_append(R, "s", A.ActionName(Index).c_str()) >= 0;
  if (Member == "GetDescription") return Sd->sd_bus_message_append(R, "s", A.ActionDescription(Index).c_str()) >= 0;
  if (Member == "GetKeyBinding") return Sd->sd_bus_message_append(R, "s", "") >= 0;
  if (Member == "DoAction") {
    // Refused now, as the press itself would be, or done once the loop has it.
    const bool Acts = A.CanDoAction(Index);
    if (Acts) Presses.push_back(PathOf(A));
    return Sd->sd_bus_message_append(R, "b", static_cast<int>(Acts)) >= 0;
  }
  return 0;
}

// The message is one line of plain text, read as a whole or a character at a
// time; it has no caret, selection or attributes.
int TAtspiBridge::HandleText(sd_bus_message* M, const TAccessible& A, const std::string& Member,
                             sd_bus_message* R) {
  const std::vector<std::string> Chars = Characters(A.Text());
  const auto Count = static_cast<std::int32_t>(std::min<std::size_t>(Chars.size(), INT32_MAX));
  std::int32_t Offset = 0, End = 0;
  std::uint32_t Unit = 0;
  if (Member == "GetText") {
    if (Sd->sd_bus_message_read(M, "ii", &Offset, &End) < 0) return -EINVAL;
    return Sd->sd_bus_message_append(R, "s", Join(Chars, Offset, End).c_str()) >= 0;
  }
  if (Member == "GetCharacterAtOffset") {
    if (Sd->sd_bus_message_read(M, "i", &Offset) < 0) return -EINVAL;
    std::int32_t Code = 0;
    if (Offset >= 0 && Offset < Count) {
      std::size_t Pos = 0;
      Code = static_cast<std::int32_t>(DecodeUtf8(Chars[static_cast<std::size_t>(Offset)], Pos));
    }
    return Sd->sd_bus_message_append(R, "i", Code) >= 0;
  }
  if (Member == "GetStringAtOffset" || Member == "GetTextAtOffset" || Member == "GetTextBeforeOffset" ||
      Member == "GetTextAfterOffset") {
    if (Sd->sd_bus_message_read(M, "iu", &Offset, &Unit) < 0) return -EINVAL;
    // A character at a time where asked (granularity and boundary 0), else the one line whole.
    const bool Character = Unit == 0;
    std::int32_t Start = 0, Stop = Count;
    if (Character) {
      // Any offset may come: the step beside it is taken wider, then clamped.
      std::int64_t At = Offset;
      if (Member == "GetTextBeforeOffset") --At;
      if (Member == "GetTextAfterOffset") ++At;
      Start = static_cast<std::int32_t>(std::clamp<std::int64_t>(At, 0, Count));
      Stop = std::min(Start + 1, Count);
    } else if (Member != "GetStringAtOffset" && Member != "GetTextAtOffset") {
      Start = Stop = Member == "GetTextBeforeOffset" ? 0 : Count;
    }
    return Sd->sd_bus_message_append(R, "sii", Join(Chars, Start, Stop).c_str(), Start, Stop) >= 0;
  }
  if (Member == "GetCaretOffset") return Sd->sd_bus_message_append(R, "i", 0) >= 0;
  if (Member == "GetNSelections") return Sd->sd_bus_message_append(R, "i", 0) >= 0;
  if (Member == "GetDefaultAttributes" || Member == "GetDefaultAttributeSet")
    return Sd->sd_bus_message_append(R, "a{ss}", 0) >= 0;
  if (Member == "GetAttributes" || Member == "GetAttributeRun") {
    if (Sd->sd_bus_message_read(M, "i", &Offset) < 0) return -EINVAL;
    return Sd->sd_bus_message_append(R, "a{ss}ii", 0, 0, Count) >= 0;
  }
  if (Member == "GetCharacterExtents" || Member == "GetRangeExtents") {
    // The whole message's place: characters are not placed one by one.
    if (Sd->sd_bus_message_read(M, "i", &Offset) < 0 || (Member == "GetRangeExtents" && Sd->sd_bus_message_read(M, "i", &End) < 0) ||
        Sd->sd_bus_message_read(M, "u", &Unit) < 0)
      return -EINVAL;
    const TAccessibleRect E = A.Extents(Unit == 0);
    return Sd->sd_bus_message_append(R, "iiii", E.X, E.Y, E.Width, E.Height) >= 0;
  }
  return 0;
}

void TAtspiBridge::Emit(const std::string& Path, const char* Interface, const char* Member, const char* Detail,
                        int Detail1) {
  sd_bus_message* S = nullptr;
  if (Sd->sd_bus_message_new_signal(Bus, &S, Path.c_str(), Interface, Member) < 0) return;
  Sd->sd_bus_message_append(S, "siiva{sv}", Detail, Detail1, 0, "i", 0, 0);
  Sd->sd_bus_send(Bus, S, nullptr);
  Sd->sd_bus_message_unref(S);
}

void TAtspiBridge::EmitChildrenChanged(const std::string& ChildPath, bool Added) {
  sd_bus_message* S = nullptr;
  if (Sd->sd_bus_message_new_signal(Bus, &S, RootPath, "org.a11y.atspi.Event.Object", "ChildrenChanged") < 0) return;
  Sd->sd_bus_message_append(S, "sii", Added ? "add" : "remove", 0, 0);
  Sd->sd_bus_message_append(S, "v", "(so)", Unique.c_str(), ChildPath.c_str());
  Sd->sd_bus_message_append(S, "a{sv}", 0);
  Sd->sd_bus_send(Bus, S, nullptr);
  Sd->sd_bus_message_unref(S);
}

void TAtspiBridge::EmitDescription(const std::string& Path, const std::string& Description) {
  sd_bus_message* S = nullptr;
  if (Sd->sd_bus_message_new_signal(Bus, &S, Path.c_str(), "org.a11y.atspi.Event.Object", "PropertyChange") < 0)
    return;
  Sd->sd_bus_message_append(S, "siiva{sv}", "accessible-description", 0, 0, "s", Description.c_str(), 0);
  Sd->sd_bus_send(Bus, S, nullptr);
  Sd->sd_bus_message_unref(S);
}

}  // namespace

std::unique_ptr<TScreenReaders> StartScreenReaders(TSessionBus& SessionBus) {
  auto Bridge = std::make_unique<TAtspiBridge>(SessionBus);
  Bridge->Start();
  return Bridge;
}
