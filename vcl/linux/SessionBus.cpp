#include "SessionBus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr const char* BusPath = "/org/freedesktop/DBus";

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

TBusListener::~TBusListener() {
  if (FListening) Bus.Forget(*this);
}

bool TBusListener::Listen() {
  // Once listened, forgotten at the end even where the bus closed meanwhile:
  // it still names the listener.
  if (!Bus.Listen(*this)) return false;
  FListening = true;
  return true;
}

TSessionBus::~TSessionBus() { Close(); }

bool TSessionBus::Listen(TBusListener& Listener) {
  if (Fd < 0) {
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
    Authenticated = false;
    In.clear();
    Out.clear();
    // The whole conversation's start at once: the bus takes the messages after
    // BEGIN without waiting for us to read its OK.
    Out.push_back('\0');
    Out += "AUTH EXTERNAL " + Hex(std::to_string(getuid())) + "\r\nBEGIN\r\n";
    Send(Wire::Call(++Serial, BusDaemonName, BusPath, BusDaemonName, "Hello", {}, false));
    AddEventSource(*this);
  }
  if (std::find(Listeners.begin(), Listeners.end(), &Listener) == Listeners.end()) Listeners.push_back(&Listener);
  return true;
}

void TSessionBus::Forget(TBusListener& Listener) {
  std::erase(Listeners, &Listener);
  if (Listeners.empty()) Close();
}

void TSessionBus::Close() {
  if (Fd < 0) return;
  RemoveEventSource(*this);
  close(Fd);
  Fd = -1;
}

std::uint32_t TSessionBus::Call(std::string_view Destination, std::string_view Path, std::string_view Interface,
                                std::string_view Member, const std::vector<std::string>& Arguments,
                                bool NoAutoStart, bool AsOneArray) {
  if (Fd < 0) return 0;
  const std::uint32_t Sent = ++Serial;
  Send(Wire::Call(Sent, Destination, Path, Interface, Member, Arguments, NoAutoStart, AsOneArray));
  // Out at once, so that the answer is on its way while the window system's
  // own start goes on.
  Flush();
  return Fd < 0 ? 0 : Sent;
}

std::uint32_t TSessionBus::CallBus(std::string_view Member, const std::vector<std::string>& Arguments) {
  return Call(BusDaemonName, BusPath, BusDaemonName, Member, Arguments, false);
}

void TSessionBus::WatchOwner(std::string_view Name) {
  CallBus("AddMatch", {"type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged',arg0='" +
                       std::string(Name) + "'"});
}

std::optional<std::string> NewOwnerOf(const Wire::TMessage& M, std::string_view Name) {
  if (M.Type != Wire::Signal || M.Sender != BusDaemonName || M.Member != "NameOwnerChanged" || M.Signature != "sss")
    return std::nullopt;
  Wire::TReader R(M);
  const std::string Changed = R.String(), Old = R.String(), New = R.String();
  if (Changed != Name) return std::nullopt;
  return New;
}

void TSessionBus::Send(std::string Message) {
  if (Out.size() > MaxUnsent) return Close();
  Out += Message;
}

TEventSource::TWant TSessionBus::Wanted() {
  TWant W;
  W.Fd = Fd;
  W.Events = static_cast<short>(POLLIN | (Out.empty() ? 0 : POLLOUT));
  return W;
}

void TSessionBus::Flush() {
  while (Fd >= 0 && !Out.empty()) {
    const ssize_t N = send(Fd, Out.data(), Out.size(), MSG_NOSIGNAL);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0 && errno == EAGAIN) break;
    if (N <= 0) return Close();
    Out.erase(0, static_cast<std::size_t>(N));
  }
}

void TSessionBus::Dispatch() {
  Flush();
  if (Fd < 0) return;
  // A bounded read per turn: a flood waits in the socket, not in memory,
  // and the window's own input is looked at between turns.
  char Buffer[4096];
  for (std::size_t Taken = 0; Taken < ReadPerTurn;) {
    const ssize_t N = recv(Fd, Buffer, sizeof Buffer, 0);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0 && errno == EAGAIN) break;
    // The session bus went away: nothing more will be said.
    if (N <= 0) return Close();
    In.append(Buffer, static_cast<std::size_t>(N));
    Taken += static_cast<std::size_t>(N);
  }
  try {
    Read();
  } catch (const std::runtime_error&) {
    Close();
  }
}

void TSessionBus::Read() {
  std::size_t Consumed = 0;
  if (!Authenticated) {
    const std::size_t End = In.find("\r\n");
    if (End == std::string::npos) {
      if (In.size() > MaxAuthLine) Close();
      return;
    }
    if (End > MaxAuthLine || In.compare(0, 3, "OK ") != 0) return Close();
    Authenticated = true;
    Consumed = End + 2;
  }
  // Messages are taken at an offset and the rest moved once, at the end.
  while (Fd >= 0) {
    auto Parsed = Wire::Parse(std::string_view(In).substr(Consumed));
    if (!Parsed) break;
    Consumed += Parsed->second;
    // A listener may forget itself while handling: the list is copied.
    const std::vector<TBusListener*> Now = Listeners;
    for (TBusListener* L : Now)
      if (Fd >= 0 && std::find(Listeners.begin(), Listeners.end(), L) != Listeners.end()) L->Handle(Parsed->first);
  }
  if (Fd >= 0) In.erase(0, Consumed);
}
