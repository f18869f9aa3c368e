/*
 * Runs a private, virtual kwin_wayland on its own session bus, starts programs against it, clicks
 * in it and takes pictures of its screen. The constructor has the shell write the bus address to a
 * file, and Capture reads that file for each picture. Captures go over D-Bus with the pixels
 * coming through a pipe, while clicks go over a separate Wayland connection that the first Click
 * opens and later ones reuse. The socket, the bus file and the output of the processes all lie
 * under one temporary directory.
 */
#include "KWin.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fake-input-client-protocol.h"

namespace {

// Takes the number as unsigned or signed, whichever type the reply uses. A missing key gives 0,
// which Capture refuses as a size.
std::uint32_t Lookup(GVariant* Map, const char* Key) {
  std::uint32_t Value = 0;
  if (!g_variant_lookup(Map, Key, "u", &Value)) {
    gint32 Signed = 0;
    if (g_variant_lookup(Map, Key, "i", &Signed)) Value = static_cast<std::uint32_t>(Signed);
  }
  return Value;
}

}  // namespace

// Proxies go before the display they belong to, since disconnecting frees what they need. Each
// pointer is tested because Click fills them one by one and may throw in between.
struct TKWin::TInput {
  wl_display* Display = nullptr;
  wl_registry* Registry = nullptr;
  org_kde_kwin_fake_input* Fake = nullptr;
  ~TInput() {
    if (Fake) org_kde_kwin_fake_input_destroy(Fake);
    if (Registry) wl_registry_destroy(Registry);
    if (Display) wl_display_disconnect(Display);
  }
};

TKWin::TKWin(double Scale, int AWidth, int AHeight) : Width(AWidth), Height(AHeight) {
  RuntimeDir = Temp.Path() + "/runtime";
  std::filesystem::create_directories(RuntimeDir);
  std::filesystem::permissions(RuntimeDir, std::filesystem::perms::owner_all);
  Socket = "parabola-kwin-" + std::to_string(getpid());
  // A plain copy: cp keeps no file capability.
  const std::string Binary = Temp.Path() + "/kwin_wayland";
  std::filesystem::copy_file(KWIN_WAYLAND_PATH, Binary);
  const std::string BusFile = Temp.Path() + "/bus";
  // The stream writes 1.5 as "1.5", where std::to_string would give "1.500000".
  std::ostringstream Scaled;
  Scaled << Scale;
  // The address is written before exec replaces the shell with kwin, so the file can exist well
  // before kwin answers on the bus.
  const std::string Script = "echo \"$DBUS_SESSION_BUS_ADDRESS\" > '" + BusFile + "'; exec '" + Binary +
                             "' --virtual --no-lockscreen --no-global-shortcuts --socket " + Socket + " --width " +
                             std::to_string(Width) + " --height " + std::to_string(Height) + " --scale " +
                             Scaled.str();
  const std::string Home = Temp.Path() + "/home";
  std::filesystem::create_directories(Home);
  TEnvChanges Env{{"XDG_RUNTIME_DIR", RuntimeDir}, {"HOME", Home}, {"XDG_CONFIG_HOME", Home + "/config"},
                  {"XDG_DATA_HOME", Home + "/data"}, {"XDG_CACHE_HOME", Home + "/cache"},
                  {"DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"},
                  {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1"}, {"KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1"}};
  Compositor = std::make_unique<TProcess>(std::vector<std::string>{"dbus-run-session", "--", "sh", "-c", Script},
                                          Env, Temp.Path() + "/kwin");
  // Cheap checks come first: Capture is tried only once the socket and the address exist, and its
  // empty image means "not yet". An early exit of the process ends the wait at once, and the
  // second Running tells that from success.
  if (!WaitUntil([&] {
        return !Compositor->Running() ||
               (std::filesystem::exists(RuntimeDir + "/" + Socket) && !ReadFile(BusFile).empty() && !Capture().Rgb.empty());
      }, 60s) ||
      !Compositor->Running())
    throw std::runtime_error("kwin_wayland did not start: " + Compositor->Stderr());
}

TKWin::~TKWin() {
  Input.reset();
  Compositor.reset();
}

void TKWin::Click(double X, double Y) {
  if (!Input) {
    Input = std::make_unique<TInput>();
    Input->Display = wl_display_connect((RuntimeDir + "/" + Socket).c_str());
    if (!Input->Display) throw std::runtime_error("no connection to kwin for its fake input");
    Input->Registry = wl_display_get_registry(Input->Display);
    // Static, because the registry keeps a pointer to the listener, not a copy.
    static const wl_registry_listener Listener = {
        .global =
            [](void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface, std::uint32_t Version) {
              auto* In = static_cast<TInput*>(Data);
              if (std::strcmp(Interface, org_kde_kwin_fake_input_interface.name) == 0 && !In->Fake && Version >= 3)
                In->Fake = static_cast<org_kde_kwin_fake_input*>(
                    wl_registry_bind(Registry, Name, &org_kde_kwin_fake_input_interface, 3));
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(Input->Registry, &Listener, Input.get());
    // The globals are announced before this returns, so Fake is set by then if kwin offers it.
    wl_display_roundtrip(Input->Display);
    if (!Input->Fake) throw std::runtime_error("kwin offers no fake input");
    org_kde_kwin_fake_input_authenticate(Input->Fake, "parabola's tests", "to press the program's button");
  }
  org_kde_kwin_fake_input_pointer_motion_absolute(Input->Fake, wl_fixed_from_double(X), wl_fixed_from_double(Y));
  org_kde_kwin_fake_input_button(Input->Fake, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
  org_kde_kwin_fake_input_button(Input->Fake, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
  // Flushes the requests and waits until kwin has handled them; the clicked program may still be
  // busy with the press.
  wl_display_roundtrip(Input->Display);
}

TEnvChanges TKWin::ClientEnv() const {
  // libwayland prefers WAYLAND_SOCKET to WAYLAND_DISPLAY, so an inherited one must not reach the
  // program.
  return {{"XDG_RUNTIME_DIR", RuntimeDir}, {"WAYLAND_DISPLAY", Socket}, {"WAYLAND_SOCKET", std::nullopt},
          {"DISPLAY", std::nullopt}};
}

std::unique_ptr<TProcess> TKWin::Start(const std::vector<std::string>& Argv, const TEnvChanges& Env) {
  // Counts over all instances in this test process, giving each started program its own output
  // name.
  static int Started = 0;
  TEnvChanges All = ClientEnv();
  All.insert(All.end(), Env.begin(), Env.end());
  return std::make_unique<TProcess>(ProgramCommand(Argv), All, Temp.Path() + "/program" + std::to_string(++Started));
}

// kwin writes the picture into a pipe we hand it, after it answers with its
// size and layout.
TImage TKWin::Capture() {
  std::string Address = ReadFile(Temp.Path() + "/bus");
  while (!Address.empty() && Address.back() == '\n') Address.pop_back();
  if (Address.empty()) return {};
  GError* Error = nullptr;
  GDBusConnection* Bus = g_dbus_connection_new_for_address_sync(
      Address.c_str(), static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &Error);
  if (!Bus) {
    g_clear_error(&Error);
    return {};
  }
  int Pipe[2];
  // Close-on-exec keeps the ends out of programs started meanwhile; a stray write end would hold
  // back the end of the data.
  if (pipe2(Pipe, O_CLOEXEC) != 0) {
    g_object_unref(Bus);
    return {};
  }
  GUnixFDList* Fds = g_unix_fd_list_new_from_array(&Pipe[1], 1);  // takes the write end
  GVariantBuilder Options;
  g_variant_builder_init(&Options, G_VARIANT_TYPE("a{sv}"));
  // In the output's own pixels, not scaled down to surface units.
  g_variant_builder_add(&Options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
  // The 0 for "h" is an index into Fds, not a descriptor number.
  GVariant* Reply = g_dbus_connection_call_with_unix_fd_list_sync(
      Bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
      g_variant_new("(a{sv}h)", &Options, 0), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 10000, Fds,
      nullptr, nullptr, &Error);
  // Closes our copy of the write end. Otherwise the read loop below would never see the end of the
  // data and would sit out its poll timeout.
  g_object_unref(Fds);
  TImage Image;
  if (Reply) {
    GVariant* Results = g_variant_get_child_value(Reply, 0);
    const std::uint32_t W = Lookup(Results, "width"), H = Lookup(Results, "height"), Stride = Lookup(Results, "stride");
    g_variant_unref(Results);
    g_variant_unref(Reply);
    std::string Data;
    char Chunk[65536];
    pollfd In{Pipe[0], POLLIN, 0};
    // Ends at end of data, on an error, or when 10 seconds pass without new data.
    for (ssize_t N = 1; N > 0 && poll(&In, 1, 10000) == 1;)
      if ((N = read(Pipe[0], Chunk, sizeof Chunk)) > 0) Data.append(Chunk, static_cast<std::size_t>(N));
    // 32 bits a pixel, little-endian ARGB as Qt keeps it.
    if (W > 0 && H > 0 && W <= 8192 && H <= 8192 && Stride >= 4 * W &&
        Data.size() >= static_cast<std::size_t>(Stride) * H) {
      // Reached only with every row complete: 800 x 600 at a stride of 3200 needs 1920000 bytes.
      // Anything less leaves the image empty.
      Image = {static_cast<int>(W), static_cast<int>(H), {}};
      for (std::uint32_t Y = 0; Y < H; ++Y)
        for (std::uint32_t X = 0; X < W; ++X) {
          std::uint32_t P;
          // Rows start Stride bytes apart, which may be more than 4 * W. The mask then drops
          // alpha, so 0xFF112233 becomes 0x112233.
          std::memcpy(&P, Data.data() + static_cast<std::size_t>(Y) * Stride + 4 * X, 4);
          Image.Rgb.push_back(P & 0xFFFFFF);
        }
    }
  } else {
    g_clear_error(&Error);
  }
  close(Pipe[0]);
  g_object_unref(Bus);
  return Image;
}
