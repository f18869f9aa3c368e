#include "ReaderWatch.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "Application.h"
#include "Quote.h"

namespace {

constexpr const char* BusName = "org.freedesktop.DBus";
constexpr const char* BusPath = "/org/freedesktop/DBus";
constexpr const char* A11yName = "org.a11y.Bus";
constexpr const char* A11yPath = "/org/a11y/bus";
constexpr const char* StatusInterface = "org.a11y.Status";

// What one turn of the loop reads at most: the window is served between turns.
constexpr std::size_t ReadPerTurn = 64 * 1024;
// The bus's first line, "OK <guid>", is about 40 bytes.
constexpr std::size_t MaxAuthLine = 4096;
// Unsent messages beyond this: the bus reads nothing, and is given up.
constexpr std::size_t MaxUnsent = 64 * 1024;

// The session bus's socket: the first unix address of the session's
// variable, or the user's runtime folder's bus.
bool SessionSocket(sockaddr_un& Address, socklen_t& Length) {
  std::string Path;
  bool Abstract = false;
  if (const char* Env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); Env && *Env) {
    std::string_view All(Env);
    while (!All.empty() && Path.empty()) {
      std::string_view One = All.substr(0, All.find(';'));
      All.remove_prefix(std::min(All.size(), One.size() + 1));
      if (One.substr(0, 5) != "unix:") continue;
      One.remove_prefix(5);
      while (!One.empty()) {
        std::string_view Pair = One.substr(0, One.find(','));
        One.remove_prefix(std::min(One.size(), Pair.size() + 1));
        if (Pair.substr(0, 5) == "path=") Path = Pair.substr(5);
        if (Pair.substr(0, 9) == "abstract=") {
          Path = Pair.substr(9);
          Abstract = true;
        }
      }
    }
    // Escapes (%xx) in an address: unescaped here, as the bus writes them.
    std::string Plain;
    for (std::size_t I = 0; I < Path.size(); ++I)
      if (Path[I] == '%' && I + 2 < Path.size()) {
        Plain.push_back(static_cast<char>(std::strtol(Path.substr(I + 1, 2).c_str(), nullptr, 16)));
        I += 2;
      } else {
        Plain.push_back(Path[I]);
      }
    Path = Plain;
  } else if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR"); Runtime && *Runtime) {
    Path = std::string(Runtime) + "/bus";
  }
  if (Path.empty() || Path.size() >= sizeof Address.sun_path - 1) return false;
  Address = {};
  Address.sun_family = AF_UNIX;
  const std::size_t Start = Abstract ? 1 : 0;
  std::memcpy(Address.sun_path + Start, Path.data(), Path.size());
  Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Start + Path.size() + (Abstract ? 0 : 1));
  return true;
}

std::string Hex(const std::string& S) {
  static const char Digits[] = "0123456789abcdef";
  std::string Out;
  for (unsigned char C : S) {
    Out.push_back(Digits[C >> 4]);
    Out.push_back(Digits[C & 15]);
  }
  return Out;
}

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

TReaderWatch::TReaderWatch(std::function<void(const std::string&)> Wanted) : OnWanted(std::move(Wanted)) {}

TReaderWatch::~TReaderWatch() { Stop(); }

bool TReaderWatch::Start() {
  sockaddr_un Address;
  socklen_t Length;
  if (!SessionSocket(Address, Length)) return false;
  Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (Fd < 0) return false;
  // A local socket connects at once or not at all.
  if (connect(Fd, reinterpret_cast<sockaddr*>(&Address), Length) < 0) {
    close(Fd);
    Fd = -1;
    return false;
  }
  // The whole conversation's start at once: the bus takes the messages after
  // BEGIN without waiting for us to read its OK.
  Out.push_back('\0');
  Out += "AUTH EXTERNAL " + Hex(std::to_string(getuid())) + "\r\nBEGIN\r\n";
  Send(Wire::Call(++Serial, BusName, BusPath, BusName, "Hello", {}, false));
  Send(Wire::Call(++Serial, BusName, BusPath, BusName, "AddMatch",
                  {"type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                   "member='NameOwnerChanged',arg0='org.a11y.Bus'"},
                  false));
  Send(Wire::Call(++Serial, BusName, BusPath, BusName, "AddMatch",
                  {"type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                   "path='/org/a11y/bus',arg0='org.a11y.Status'"},
                  false));
  // Asked of the bus itself, which starts nothing to answer it.
  OwnerQuery = ++Serial;
  Send(Wire::Call(OwnerQuery, BusName, BusPath, BusName, "GetNameOwner", {A11yName}, false));
  AddEventSource(*this);
  return true;
}

void TReaderWatch::Stop() {
  if (Fd < 0) return;
  RemoveEventSource(*this);
  close(Fd);
  Fd = -1;
}

void TReaderWatch::Send(std::string Message) {
  if (Out.size() > MaxUnsent) return Stop();
  Out += Message;
}

TEventSource::TWant TReaderWatch::Wanted() {
  TWant W;
  W.Fd = Fd;
  W.Events = static_cast<short>(POLLIN | (Out.empty() ? 0 : POLLOUT));
  return W;
}

void TReaderWatch::Dispatch() {
  if (Fd < 0) return;
  while (!Out.empty()) {
    const ssize_t N = send(Fd, Out.data(), Out.size(), MSG_NOSIGNAL);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0 && errno == EAGAIN) break;
    if (N <= 0) return Stop();
    Out.erase(0, static_cast<std::size_t>(N));
  }
  // A bounded read per turn: a flood waits in the socket, not in memory,
  // and the window's own input is looked at between turns.
  char Buffer[4096];
  for (std::size_t Taken = 0; Taken < ReadPerTurn;) {
    const ssize_t N = recv(Fd, Buffer, sizeof Buffer, 0);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0 && errno == EAGAIN) break;
    // The session bus went away: nothing more will be said.
    if (N <= 0) return Stop();
    In.append(Buffer, static_cast<std::size_t>(N));
    Taken += static_cast<std::size_t>(N);
  }
  try {
    Read();
  } catch (const std::runtime_error&) {
    Stop();
  }
}

void TReaderWatch::Read() {
  std::size_t Consumed = 0;
  if (!Authenticated) {
    const std::size_t End = In.find("\r\n");
    if (End == std::string::npos) {
      if (In.size() > MaxAuthLine) Stop();
      return;
    }
    if (End > MaxAuthLine || In.compare(0, 3, "OK ") != 0) return Stop();
    Authenticated = true;
    Consumed = End + 2;
  }
  // Messages are taken at an offset and the rest moved once, at the end.
  while (Fd >= 0) {
    auto Parsed = Wire::Parse(std::string_view(In).substr(Consumed));
    if (!Parsed) break;
    Consumed += Parsed->second;
    Handle(Parsed->first);
  }
  In.erase(0, Consumed);
}

void TReaderWatch::Handle(const Wire::TMessage& M) {
  Wire::TReader R(M);
  // Anyone on the bus may send us signals: only the bus's own and those of
  // the status's owner are listened to.
  if (M.Type == Wire::Signal && M.Sender == BusName && M.Member == "NameOwnerChanged" && M.Signature == "sss") {
    const std::string Name = R.String(), Old = R.String(), New = R.String();
    if (Name != A11yName) return;
    Owner = New;
    Refused.clear();
    if (New.empty())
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
  StatusQuery = ++Serial;
  Send(Wire::Call(StatusQuery, A11yName, A11yPath, "org.freedesktop.DBus.Properties", "GetAll", {StatusInterface},
                  true));
}

void TReaderWatch::SetEnabled(bool On) {
  Enabled = On;
  if (On && !Using && !AddressQuery && (Refused.empty() || Refused != Owner)) {
    AddressQuery = ++Serial;
    Send(Wire::Call(AddressQuery, A11yName, A11yPath, A11yName, "GetAddress", {}, true));
  } else if (!On && Using) {
    Using = false;
    OnWanted("");
  }
}
