#include "ReaderWatch.h"

#include <cstdio>

#include "Application.h"
#include "Quote.h"

namespace {

constexpr const char* A11yName = "org.a11y.Bus";
constexpr const char* A11yPath = "/org/a11y/bus";
constexpr const char* StatusInterface = "org.a11y.Status";

}  // namespace

bool AccessibilityAddressAllowed(const std::string& Address) {
  if (Wire::LocalAddress(Address)) return true;
  // Only the first few distinct refusals: whoever owns the status may make
  // up a new address for every answer.
  constexpr std::size_t MaxSaid = 4;
  static std::vector<std::string> Said;
  const std::string Shown = QuoteOutside(Address);
  if (Said.size() >= MaxSaid || std::find(Said.begin(), Said.end(), Shown) != Said.end()) return false;
  Said.push_back(Shown);
  std::fprintf(stderr, "%s: the accessibility bus's address is not a local socket, so screen readers are off: %s\n",
               Application.Title.c_str(), Shown.c_str());
  return false;
}

TReaderWatch::TReaderWatch(TSessionBus& SessionBus, std::function<void(const std::string&)> Wanted)
    : TBusListener(SessionBus), OnWanted(std::move(Wanted)) {}

bool TReaderWatch::Start() {
  if (!Listen()) return false;
  Bus.WatchOwner(A11yName);
  Bus.CallBus("AddMatch", {"type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                           "path='/org/a11y/bus',arg0='org.a11y.Status'"});
  // Asked of the bus itself, which starts nothing to answer it.
  OwnerQuery = Bus.CallBus("GetNameOwner", {A11yName});
  return true;
}

void TReaderWatch::Handle(const Wire::TMessage& M) {
  Wire::TReader R(M);
  // Anyone on the bus may send us signals: only the bus's own and those of
  // the status's owner are listened to.
  if (std::optional<std::string> New = NewOwnerOf(M, A11yName)) {
    Owner = *New;
    Refused.clear();
    if (New->empty())
      SetEnabled(false);
    else
      AskStatus();
  } else if (M.Type == Wire::Signal && !Owner.empty() && M.Sender == Owner && M.Member == "PropertiesChanged" &&
             M.Signature == "sa{sv}as") {
    // Whatever changed, both are asked for again: only the changed one comes here.
    if (R.String() == StatusInterface) AskStatus();
  } else if ((M.Type == Wire::MethodReturn || M.Type == Wire::Error) && M.ReplySerial) {
    const bool Ok = M.Type == Wire::MethodReturn;
    if (M.ReplySerial == OwnerQuery) {
      OwnerQuery = 0;
      if (Ok && M.Signature == "s") {
        Owner = R.String();
        Refused.clear();
        AskStatus();
      }
    } else if (M.ReplySerial == StatusQuery) {
      StatusQuery = 0;
      bool On = false;
      if (Ok && M.Signature == "a{sv}")
        for (const auto& E : R.Dictionary())
          if (E.Boolean && (E.Name == "IsEnabled" || E.Name == "ScreenReaderEnabled")) On = On || *E.Boolean;
      SetEnabled(On);
      // Changed again while it was being asked: the answer may be old.
      if (StatusStale) AskStatus();
    } else if (M.ReplySerial == AddressQuery) {
      AddressQuery = 0;
      if (Ok && M.Signature == "s" && Enabled && !Using) {
        const std::string Address = R.String();
        if (!AccessibilityAddressAllowed(Address)) {
          Refused = Owner;
          return;
        }
        Using = true;
        OnWanted(Address);
      }
    }
  }
}

void TReaderWatch::AskStatus() {
  // One question at a time, however many changes are announced.
  StatusStale = StatusQuery != 0;
  if (StatusStale) return;
  // NoAutoStart: should the owner have gone meanwhile, nothing takes its place.
  StatusQuery = Bus.Call(A11yName, A11yPath, "org.freedesktop.DBus.Properties", "GetAll", {StatusInterface}, true);
}

void TReaderWatch::SetEnabled(bool On) {
  Enabled = On;
  if (On && !Using && !AddressQuery && (Refused.empty() || Refused != Owner)) {
    AddressQuery = Bus.Call(A11yName, A11yPath, A11yName, "GetAddress", {}, true);
  } else if (!On && Using) {
    Using = false;
    OnWanted("");
  }
}
