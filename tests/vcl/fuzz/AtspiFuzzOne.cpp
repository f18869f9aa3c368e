// The screen readers' bridge's fuzz target: calls on the accessibility bus,
// of any object path, interface, member, signature and body, answered by the
// bridge of a program on the headless window system that shows its main form
// and a form with a message, as an error box has. A thread of this process
// plays the bus.
//
// An input is a run of calls. Each is a path, an interface, a member and a
// signature, each a byte that picks one of the names below or, past them,
// a byte of length and that many bytes of a name of its own; then a byte of
// flags (0x80: big-endian) and a byte of length and the body's bytes. Every
// call must be answered, or the connection dropped by the bus library.

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Accessible.h"
#include "Application.h"
#include "AtspiBridge.h"
#include "EventSources.h"
#include "FuzzOne.h"
#include "HeadlessSession.h"
#include "SessionBus.h"
#include "Wire.h"

namespace {

constexpr const char* Prefix = "/org/a11y/atspi/accessible/";
const std::vector<std::string> Interfaces = {
    "org.a11y.atspi.Accessible", "org.a11y.atspi.Component",         "org.a11y.atspi.Action",
    "org.a11y.atspi.Text",       "org.a11y.atspi.Application",       "org.freedesktop.DBus.Properties",
    "org.freedesktop.DBus.Introspectable", "",
};
const std::vector<std::string> Members = {
    "GetRole", "GetRoleName", "GetLocalizedRoleName", "GetState", "GetAttributes", "GetApplication",
    "GetIndexInParent", "GetRelationSet", "GetInterfaces", "GetChildren", "GetChildAtIndex", "GetExtents",
    "GetPosition", "GetSize", "Contains", "GetAccessibleAtPoint", "GetLayer", "GetMDIZOrder", "GetAlpha",
    "GrabFocus", "GetActions", "GetName", "GetLocalizedName", "GetDescription", "GetKeyBinding", "DoAction",
    "GetText", "GetCharacterAtOffset", "GetStringAtOffset", "GetTextAtOffset", "GetTextBeforeOffset",
    "GetTextAfterOffset", "GetCaretOffset", "GetNSelections", "GetDefaultAttributes", "GetDefaultAttributeSet",
    "GetAttributeRun", "GetCharacterExtents", "GetRangeExtents", "Get", "GetAll", "Set", "Introspect", "GetLocale",
    "GetItems",
};
const std::vector<std::string> Signatures = {"",    "i",   "u",   "ii",  "iu", "iiu", "iiiu", "s",
                                             "ss",  "ssv", "(so)", "v", "ai", "a{sv}", "(iiii)"};

// A message as the bus would pass it on, laid out by hand.
class TOut {
public:
  explicit TOut(bool ABig) : Big(ABig) {}
  void Pad(std::size_t N) { B.resize((B.size() + N - 1) / N * N, '\0'); }
  void Byte(std::uint8_t V) { B.push_back(static_cast<char>(V)); }
  void U32(std::uint32_t V) {
    Pad(4);
    for (int I = 0; I < 4; ++I) Byte(static_cast<std::uint8_t>(V >> (Big ? 24 - 8 * I : 8 * I)));
  }
  void Str(const std::string& S) {
    U32(static_cast<std::uint32_t>(S.size()));
    B += S;
    Byte(0);
  }
  void Sig(const std::string& S) {
    Byte(static_cast<std::uint8_t>(S.size()));
    B += S;
    Byte(0);
  }
  std::string B;

private:
  bool Big;
};

struct TField {
  std::uint8_t Code;
  char Type;  // s, o, g or u
  std::string Text;
  std::uint32_t Number = 0;
};

std::string Message(std::uint8_t Kind, std::uint8_t Flags, std::uint32_t Serial, std::vector<TField> Fields,
                    const std::string& Signature, const std::string& Body, bool Big = false) {
  if (!Signature.empty()) Fields.push_back({8, 'g', Signature});
  TOut F(Big);
  for (const TField& Field : Fields) {
    F.Pad(8);
    F.Byte(Field.Code);
    F.Sig(std::string(1, Field.Type));
    if (Field.Type == 'u')
      F.U32(Field.Number);
    else if (Field.Type == 'g')
      F.Sig(Field.Text);
    else
      F.Str(Field.Text);
  }
  TOut M(Big);
  M.Byte(Big ? 'B' : 'l');
  M.Byte(Kind);
  M.Byte(Flags);
  M.Byte(1);
  M.U32(static_cast<std::uint32_t>(Body.size()));
  M.U32(Serial);
  M.U32(static_cast<std::uint32_t>(F.B.size()));
  M.B += F.B;
  M.Pad(8);
  return M.B + Body;
}

std::uint32_t SerialOf(std::string_view Header) {
  std::uint32_t V = 0;
  for (int I = 0; I < 4; ++I) {
    const auto Byte = static_cast<std::uint8_t>(Header[static_cast<std::size_t>(8 + (Header[0] == 'B' ? I : 3 - I))]);
    V = V << 8 | Byte;
  }
  return V;
}

// The accessibility bus, for one connection at a time: it lets the bridge in,
// answers what the bridge asks of it, and passes the input's calls on.
class TBus {
public:
  TBus() {
    const std::string Name = "atspi-fuzz-" + std::to_string(getpid());
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path + 1, Name.data(), Name.size());
    const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Name.size());
    Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Listener < 0 || bind(Listener, reinterpret_cast<sockaddr*>(&Address), Length) < 0 || listen(Listener, 4) < 0)
      throw std::runtime_error("no socket to listen on");
    Wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    setenv("AT_SPI_BUS_ADDRESS", ("unix:abstract=" + Name).c_str(), 1);
    unsetenv("NO_AT_BRIDGE");
    std::thread([this] { Serve(); }).detach();
  }

  void Send(const std::string& Bytes) {
    std::lock_guard<std::mutex> Lock(Writing);
    for (std::size_t Sent = 0; Peer >= 0 && Sent < Bytes.size();) {
      const ssize_t N = send(Peer, Bytes.data() + Sent, Bytes.size() - Sent, MSG_NOSIGNAL);
      if (N <= 0) return;
      Sent += static_cast<std::size_t>(N);
    }
  }

  int Wake = -1;  // readable once the awaited answer came or the bridge hung up
  std::atomic<std::uint32_t> Awaited{0}, Answered{0};
  std::atomic<bool> Gone{true};

private:
  void Serve() {
    for (;;) {
      const int Fd = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (Fd < 0) continue;
      {
        std::lock_guard<std::mutex> Lock(Writing);
        Peer = Fd;
      }
      Gone = false;
      Signal();
      try {
        Converse(Fd);
      } catch (const std::runtime_error&) {
      }
      {
        std::lock_guard<std::mutex> Lock(Writing);
        Peer = -1;
      }
      close(Fd);
      Gone = true;
      Signal();
    }
  }

  void Converse(int Fd) {
    std::string In;
    auto More = [&] {
      char Buffer[4096];
      const ssize_t N = recv(Fd, Buffer, sizeof Buffer, 0);
      if (N <= 0) throw std::runtime_error("hung up");
      In.append(Buffer, static_cast<std::size_t>(N));
    };
    // The first lines, to BEGIN.
    for (bool Begun = false; !Begun;) {
      std::size_t End;
      while ((End = In.find("\r\n")) == std::string::npos) More();
      const std::string Line = In.substr(0, End);
      In.erase(0, End + 2);
      // As the bus answers: the user's number asked for where not given.
      const bool Given = Line.find("AUTH EXTERNAL ") != std::string::npos;
      if (Line.find("AUTH") != std::string::npos && !Given) Send("DATA\r\n");
      else if (Given || Line.rfind("DATA", 0) == 0) Send("OK 0123456789abcdef0123456789abcdef\r\n");
      else if (Line == "NEGOTIATE_UNIX_FD") Send("AGREE_UNIX_FD\r\n");
      else if (Line == "BEGIN") Begun = true;
      else Send("ERROR\r\n");
    }
    for (;;) {
      auto Parsed = Wire::Parse(In);
      if (!Parsed) {
        More();
        continue;
      }
      const Wire::TMessage& M = Parsed->first;
      const std::uint32_t Serial = SerialOf(In);
      In.erase(0, Parsed->second);
      if (M.Type == Wire::MethodCall) {
        // Of the bus itself, or of the registry: a name for the first, nothing for the rest.
        const bool Hello = M.Member == "Hello";
        Send(Message(Wire::MethodReturn, 0, ++Serials,
                     {{5, 'u', "", Serial}, {6, 's', ":1.1"}, {7, 's', "org.freedesktop.DBus"}}, Hello ? "s" : "",
                     Hello ? std::string("\4\0\0\0:1.1\0", 9) : std::string()));
      } else if ((M.Type == Wire::MethodReturn || M.Type == Wire::Error) && M.ReplySerial == Awaited) {
        Answered = M.ReplySerial;
        Signal();
      }
    }
  }

  void Signal() {
    const std::uint64_t One = 1;
    [[maybe_unused]] const ssize_t N = write(Wake, &One, sizeof One);
  }

  int Listener = -1, Peer = -1;
  std::mutex Writing;
  std::uint32_t Serials = 0;
};

// Reads the input's bytes in order; past its end, zeros.
class TInput {
public:
  explicit TInput(std::string_view AData) : Data(AData) {}
  bool AtEnd() const { return Data.empty(); }
  std::uint8_t Byte() {
    if (Data.empty()) return 0;
    const auto B = static_cast<std::uint8_t>(Data[0]);
    Data.remove_prefix(1);
    return B;
  }
  std::string Bytes(std::size_t N) {
    const std::string Out(Data.substr(0, N));
    Data.remove_prefix(Out.size());
    return Out;
  }
  std::string Name(const std::vector<std::string>& Known) {
    const std::uint8_t Pick = Byte();
    return Pick < Known.size() ? Known[Pick] : Bytes(Byte());
  }

private:
  std::string_view Data;
};

std::string PathOf(const TAccessible& A) {
  if (A.Kind() == TAccessible::TKind::App) return std::string(Prefix) + "root";
  return Prefix + std::string(1, static_cast<char>(A.Kind())) + std::to_string(A.Number());
}

void AddPaths(const TAccessible& A, std::vector<std::string>& Paths) {
  Paths.push_back(PathOf(A));
  for (const TAccessible& C : A.Children()) AddPaths(C, Paths);
}

// Ends a wait at its deadline, however quiet the bus.
class TDeadline : public TEventSource {
public:
  explicit TDeadline(std::uint64_t AEnd) : End(AEnd) { AddEventSource(*this); }
  ~TDeadline() override { RemoveEventSource(*this); }
  TWant Wanted() override { return {-1, 0, End}; }
  void Dispatch() override {}

private:
  std::uint64_t End;
};

// A form that paints a message: its frame holds a text object, as a box's does.
class TMessageForm : public TProbeMain {
public:
  using TProbeMain::TProbeMain;
  std::string Text() const override { return "Error creating window device context: \u0440\u0438\u0441"; }
};

struct TSession {
  TBus Bus;
  // Never asked: the accessibility bus is named in the environment.
  TSessionBus SessionBus;
  std::unique_ptr<TScreenReaders> Readers;
  std::vector<std::string> Paths;
  std::uint32_t Serial = 1000;
};

TSession& Session() {
  static TSession* S = [] {
    Headless();
    Main().Show();
    TMessageForm* Message = nullptr;
    Application.CreateForm<TMessageForm>(Message);
    Message->Show();
    auto* Made = new TSession;
    AddPaths(TAccessible::ApplicationObject(), Made->Paths);
    for (const char* Odd : {"b0", "b4294967296", "f01", "t+1", "x1", "", "b1/", "root/b1"})
      Made->Paths.push_back(Prefix + std::string(Odd));
    Made->Paths.push_back("/org/a11y/atspi/cache");
    Made->Paths.push_back("/");
    // The bridge goes before the process ends, with its connection.
    std::atexit([] { Session().Readers.reset(); });
    return Made;
  }();
  return *S;
}

// Serves the bridge until Done, for 5 seconds at most.
template <class F>
bool Pump(TSession& S, F Done) {
  const std::uint64_t End = MonotonicMicroseconds() + 5000000;
  TDeadline Deadline(End);
  while (!Done()) {
    if (MonotonicMicroseconds() > End) return false;
    if (WaitForInput(S.Bus.Wake)) {
      std::uint64_t Count;
      [[maybe_unused]] const ssize_t N = read(S.Bus.Wake, &Count, sizeof Count);
    }
  }
  return true;
}

}  // namespace

std::string FuzzOne(std::string_view Data) {
  TSession& S = Session();
  if (S.Bus.Gone) {
    S.Readers.reset();
    S.Readers = StartScreenReaders(S.SessionBus);
    if (!Pump(S, [&] { return !S.Bus.Gone; })) return "the bridge did not join the bus";
  }
  TInput In(Data);
  for (int Calls = 0; Calls < 64 && !In.AtEnd(); ++Calls) {
    const std::string Path = In.Name(S.Paths), Interface = In.Name(Interfaces), Member = In.Name(Members),
                      Signature = In.Name(Signatures);
    const std::uint8_t Flags = In.Byte();
    const std::string Body = In.Bytes(In.Byte());
    std::vector<TField> Fields = {{1, 'o', Path}, {3, 's', Member}, {6, 's', ":1.1"}, {7, 's', ":1.2"}};
    if (!Interface.empty()) Fields.push_back({2, 's', Interface});
    S.Bus.Send(Message(Wire::MethodCall, Flags & 0x7F, ++S.Serial, Fields, Signature, Body, Flags & 0x80));
  }
  // A call the bridge always answers, after the others: once it is, so were they.
  S.Bus.Awaited = ++S.Serial;
  S.Bus.Send(Message(Wire::MethodCall, 0, S.Serial,
                     {{1, 'o', PathOf(TAccessible::ApplicationObject())},
                      {2, 's', "org.a11y.atspi.Accessible"},
                      {3, 's', "GetRole"},
                      {6, 's', ":1.1"},
                      {7, 's', ":1.2"}},
                     "", ""));
  if (!Pump(S, [&] { return S.Bus.Answered == S.Serial || S.Bus.Gone; }))
    return "the bridge answered nothing within 5 seconds";
  return {};
}
