#include "AccessibilityBus.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

// One call, answered within the test's limit; null on an error.
GVariant* Call(const std::string& Address, const char* Name, const char* Path, const char* Interface,
               const char* Method, GVariant* Arguments, bool AutoStart = false) {
  GError* Error = nullptr;
  GDBusConnection* C = g_dbus_connection_new_for_address_sync(
      Address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &Error);
  if (!C) {
    g_clear_error(&Error);
    if (Arguments) g_variant_unref(g_variant_ref_sink(Arguments));
    return nullptr;
  }
  GVariant* Reply = g_dbus_connection_call_sync(
      C, Name, Path, Interface, Method, Arguments, nullptr,
      AutoStart ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &Error);
  g_clear_error(&Error);
  g_dbus_connection_close_sync(C, nullptr, nullptr);
  g_object_unref(C);
  return Reply;
}

bool Connectable(const std::string& Path) {
  const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un A{};
  A.sun_family = AF_UNIX;
  std::strncpy(A.sun_path, Path.c_str(), sizeof A.sun_path - 1);
  const bool Ok = connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
  close(Fd);
  return Ok;
}

}  // namespace

TAccessibilityBus::TAccessibilityBus(const TScreen& OnScreen) : Display(OnScreen.DisplayName()) {
  const std::string Socket = Temp.Path() + "/session";
  Address = "unix:path=" + Socket;
  // The desktop's own session configuration: org.a11y.Bus can be started on
  // demand here, as on a desktop.
  Session = std::make_unique<TProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + Address}, TEnvChanges{},
      Temp.Path() + "/session-bus");
  if (!WaitUntil([&] { return Connectable(Socket); }))
    throw std::runtime_error("the session bus never came up: " + Session->Stderr());
}

TAccessibilityBus::~TAccessibilityBus() {
  KillAccessibilityBus();
  Session->Stop();
}

TEnvChanges TAccessibilityBus::Environment() const {
  return {{"DBUS_SESSION_BUS_ADDRESS", Address},
          // The launcher's accessibility bus goes into the test's own folder.
          {"XDG_RUNTIME_DIR", Temp.Path()},
          // Settings the launcher writes stay in its memory.
          {"GSETTINGS_BACKEND", "memory"},
          {"AT_SPI_BUS_ADDRESS", std::nullopt},
          {"NO_AT_BRIDGE", std::nullopt}};
}

void TAccessibilityBus::Launch(bool Enabled) {
  TEnvChanges Env = Environment();
  Env.push_back({"DISPLAY", Display});
  Launcher = std::make_unique<TProcess>(
      std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", Enabled ? "--a11y=1" : "--a11y=0"}, Env,
      Temp.Path() + "/launcher");
  if (!WaitUntil([&] { return AccessibilityBusOwned(); }))
    throw std::runtime_error("at-spi-bus-launcher never took org.a11y.Bus: " + Launcher->Stderr());
}

void TAccessibilityBus::SetEnabled(bool Enabled) {
  GVariant* R = Call(Address, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                     g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(Enabled)));
  if (!R) throw std::runtime_error("cannot set org.a11y.Status.IsEnabled");
  g_variant_unref(R);
}

std::string TAccessibilityBus::AccessibilityAddress() {
  GVariant* A = Call(Address, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr);
  if (!A) throw std::runtime_error("the launcher gives no address");
  const char* Text = nullptr;
  g_variant_get(A, "(&s)", &Text);
  std::string Out = Text;
  g_variant_unref(A);
  return Out;
}

void TAccessibilityBus::KillAccessibilityBus() {
  if (!Launcher) return;
  // The registry is started by the accessibility bus, outside our process
  // group: it is found by its name there.
  Registry = RegistryProcess();
  Launcher->Stop();
  Launcher.reset();
  if (Registry) {
    kill(*Registry, SIGTERM);
    WaitUntil([&] { return kill(*Registry, 0) != 0; });
    Registry.reset();
  }
}

bool TAccessibilityBus::RegistryLists(const std::string& A11y, const std::string& Name) {
  GVariant* Children = Call(A11y, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                            "org.a11y.atspi.Accessible", "GetChildren", nullptr, true);
  if (!Children) return false;
  GVariantIter* Items = nullptr;
  const char* Owner = nullptr;
  const char* Path = nullptr;
  bool Found = false;
  g_variant_get(Children, "(a(so))", &Items);
  while (!Found && g_variant_iter_next(Items, "(&s&o)", &Owner, &Path))
    if (GVariant* N = Call(A11y, Owner, Path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"))) {
      GVariant* Value = nullptr;
      g_variant_get(N, "(v)", &Value);
      Found = g_variant_is_of_type(Value, G_VARIANT_TYPE_STRING) && Name == g_variant_get_string(Value, nullptr);
      g_variant_unref(Value);
      g_variant_unref(N);
    }
  g_variant_iter_free(Items);
  g_variant_unref(Children);
  return Found;
}

std::optional<pid_t> TAccessibilityBus::RegistryProcess() {
  std::optional<pid_t> Out;
  if (GVariant* A = Call(Address, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr)) {
    const char* A11y = nullptr;
    g_variant_get(A, "(&s)", &A11y);
    if (GVariant* P = Call(A11y, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", g_variant_new("(s)", "org.a11y.atspi.Registry"))) {
      guint32 Pid = 0;
      g_variant_get(P, "(u)", &Pid);
      if (Pid > 1) Out = static_cast<pid_t>(Pid);
      g_variant_unref(P);
    }
    g_variant_unref(A);
  }
  return Out;
}

bool TAccessibilityBus::AccessibilityBusOwned() {
  GVariant* R = Call(Address, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "NameHasOwner", g_variant_new("(s)", "org.a11y.Bus"));
  if (!R) return false;
  gboolean Owned = false;
  g_variant_get(R, "(b)", &Owned);
  g_variant_unref(R);
  return Owned;
}

bool TAccessibilityBus::AccessibilityBusActivatable() {
  GVariant* R = Call(Address, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "ListActivatableNames", nullptr);
  if (!R) return false;
  GVariantIter* Names = nullptr;
  const char* Name = nullptr;
  bool Found = false;
  g_variant_get(R, "(as)", &Names);
  while (g_variant_iter_next(Names, "&s", &Name)) Found = Found || std::strcmp(Name, "org.a11y.Bus") == 0;
  g_variant_iter_free(Names);
  g_variant_unref(R);
  return Found;
}
