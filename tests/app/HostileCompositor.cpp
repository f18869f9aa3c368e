// A small compositor that lies, for the program's start and first seconds on
// Wayland. It offers what the program binds (compositor, shm, xdg_wm_base, a
// seat with a keyboard, an output, viewporter and fractional scale), frames
// one toplevel, and does one hostile thing, chosen on the command line:
//
//   --keymap=short          a keymap whose file is shorter than the size sent
//   --output-scale=N        the output's integer scale
//   --first=WxH             the size of the first configure (0x0 by default)
//   --never-configure       never configures the toplevel
//   --later=configure:WxH   once the window shows, a configure of that size
//   --later=fractional:N    once the window shows, a preferred scale of N/120
//   --stall                 takes connections and never answers, until killed
//   --touch=FD,PATH         a touchscreen, driven by the test (below)
//
// Once the window shows and has answered the later lie (or 5 s after it), it
// asks the toplevel to close.

// With --touch the seat has touch too, and the test drives it through lines
// read from descriptor FD, in the toplevel's surface units:
//
//   down ID X Y   motion ID X Y   up ID   cancel   close
//
// Every down prints "down <serial>" and every move, minimise and maximise
// the toplevel asks for prints "move <serial>", "minimize", "maximize". Each
// buffer the toplevel shows is written to PATH, as a binary PPM, replaced
// whole; the window is closed only when the test says so. When the client has gone, or 30 s after the
// start, it prints what it saw and exits:
//
//   toplevels <most at once>
//   buffer <widest> <tallest>
//   scale <largest buffer scale>
//   peak-kb <the client's peak resident memory, from /proc>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-server.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fractional-scale-v1-server-protocol.h"
#include "viewporter-server-protocol.h"
#include "xdg-shell-server-protocol.h"

namespace {

struct TScenario {
  std::string Keymap;
  std::int32_t OutputScale = 1;
  std::int32_t FirstWidth = 0, FirstHeight = 0;
  bool NeverConfigure = false;
  bool Stall = false;
  std::string Later;  // "configure" or "fractional"
  int Commands = -1;  // --touch's descriptor, and where the frames go
  std::string Frames;
  std::int64_t LaterA = 0, LaterB = 0;
} Scenario;

wl_display* Display = nullptr;
wl_client* Client = nullptr;
wl_resource* Keyboard = nullptr;
wl_resource* Touch = nullptr;
wl_resource* Toplevel = nullptr;
wl_resource* XdgSurface = nullptr;
wl_resource* ToplevelSurface = nullptr;
wl_resource* Fractional = nullptr;
wl_event_source* CloseTimer = nullptr;
std::uint32_t Serial = 1;
int Toplevels = 0, MostToplevels = 0;
std::int32_t WidestBuffer = 0, TallestBuffer = 0, LargestScale = 1;
long PeakKb = 0;
enum class TStage { Starting, Shown, LieSent, Closing } Stage = TStage::Starting;

// ---- helpers --------------------------------------------------------------

template <class... T>
void Ignore(T...) {}

void NoteClientMemory() {
  if (!Client) return;
  pid_t Pid = 0;
  wl_client_get_credentials(Client, &Pid, nullptr, nullptr);
  std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmHWM:", 0) == 0) PeakKb = std::max(PeakKb, std::strtol(Line.c_str() + 6, nullptr, 10));
}

void SendConfigure(std::int32_t Width, std::int32_t Height) {
  wl_array States;
  wl_array_init(&States);
  *static_cast<std::uint32_t*>(wl_array_add(&States, sizeof(std::uint32_t))) = XDG_TOPLEVEL_STATE_ACTIVATED;
  xdg_toplevel_send_configure(Toplevel, Width, Height, &States);
  wl_array_release(&States);
  xdg_surface_send_configure(XdgSurface, Serial++);
}

void AskToClose() {
  if (Stage == TStage::Closing || !Toplevel) return;
  Stage = TStage::Closing;
  NoteClientMemory();
  xdg_toplevel_send_close(Toplevel);
}

int CloseDue(void*) {
  AskToClose();
  return 0;
}

// The buffer the toplevel shows, for the test to look at.
void WriteFrame(wl_shm_buffer* Shm) {
  const std::int32_t W = wl_shm_buffer_get_width(Shm), H = wl_shm_buffer_get_height(Shm);
  const std::int32_t Stride = wl_shm_buffer_get_stride(Shm);
  if (wl_shm_buffer_get_format(Shm) != WL_SHM_FORMAT_XRGB8888 && wl_shm_buffer_get_format(Shm) != WL_SHM_FORMAT_ARGB8888)
    return;
  std::string Out = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
  wl_shm_buffer_begin_access(Shm);
  const auto* Data = static_cast<const unsigned char*>(wl_shm_buffer_get_data(Shm));
  for (std::int32_t Y = 0; Y < H; ++Y)
    for (std::int32_t X = 0; X < W; ++X) {
      std::uint32_t P;
      std::memcpy(&P, Data + static_cast<std::size_t>(Y) * static_cast<std::size_t>(Stride) + 4 * static_cast<std::size_t>(X), 4);
      Out += {static_cast<char>(P >> 16), static_cast<char>(P >> 8), static_cast<char>(P)};
    }
  wl_shm_buffer_end_access(Shm);
  const std::string Temp = Scenario.Frames + ".new";
  std::ofstream(Temp, std::ios::binary) << Out;
  std::rename(Temp.c_str(), Scenario.Frames.c_str());
}

// One of the test's lines; a line it cannot read is said on stderr.
void TouchCommand(const std::string& Line) {
  char Verb[16] = {};
  std::int32_t Id = 0;
  double X = 0, Y = 0;
  const int Read = std::sscanf(Line.c_str(), "%15s %" SCNd32 " %lf %lf", Verb, &Id, &X, &Y);
  const std::string V = Verb;
  const std::uint32_t Time = Serial * 1000;
  if (V == "close" && Toplevel) {
    xdg_toplevel_send_close(Toplevel);
    return;
  }
  if (!Touch || !ToplevelSurface) return;
  if (V == "down" && Read == 4) {
    std::printf("down %" PRIu32 "\n", Serial);
    wl_touch_send_down(Touch, Serial++, Time, ToplevelSurface, Id, wl_fixed_from_double(X), wl_fixed_from_double(Y));
  } else if (V == "motion" && Read == 4) {
    wl_touch_send_motion(Touch, Time, Id, wl_fixed_from_double(X), wl_fixed_from_double(Y));
  } else if (V == "up" && Read >= 2) {
    wl_touch_send_up(Touch, Serial++, Time, Id);
  } else if (V == "cancel") {
    wl_touch_send_cancel(Touch);
    return;
  } else {
    std::fprintf(stderr, "hostile_compositor: cannot read \"%s\"\n", Line.c_str());
    return;
  }
  wl_touch_send_frame(Touch);
  std::fflush(stdout);
}

int CommandsReady(int Fd, std::uint32_t, void*) {
  static std::string Pending;
  char Chunk[512];
  const ssize_t Got = read(Fd, Chunk, sizeof Chunk);
  if (Got <= 0) {
    wl_display_terminate(Display);
    return 0;
  }
  Pending.append(Chunk, static_cast<std::size_t>(Got));
  for (std::size_t End; (End = Pending.find('\n')) != std::string::npos; Pending.erase(0, End + 1))
    TouchCommand(Pending.substr(0, End));
  // A test that sends no line end is not kept in memory for ever.
  if (Pending.size() > 4096) Pending.clear();
  return 0;
}

// The window is on the screen: the keyboard comes to it, and the lie is told.
void WindowShown() {
  Stage = TStage::Shown;
  // The test drives a touched window, and closes it itself.
  if (Scenario.Commands >= 0) return;
  if (Keyboard) {
    wl_array Keys;
    wl_array_init(&Keys);
    wl_keyboard_send_enter(Keyboard, Serial++, ToplevelSurface, &Keys);
    wl_array_release(&Keys);
    constexpr std::uint32_t Space = 57;
    wl_keyboard_send_key(Keyboard, Serial++, 0, Space, WL_KEYBOARD_KEY_STATE_PRESSED);
    wl_keyboard_send_key(Keyboard, Serial++, 0, Space, WL_KEYBOARD_KEY_STATE_RELEASED);
  }
  wl_event_source_timer_update(CloseTimer, 5000);
  if (Scenario.Later == "configure") {
    SendConfigure(static_cast<std::int32_t>(Scenario.LaterA), static_cast<std::int32_t>(Scenario.LaterB));
  } else if (Scenario.Later == "fractional" && Fractional) {
    wp_fractional_scale_v1_send_preferred_scale(Fractional, static_cast<std::uint32_t>(Scenario.LaterA));
  } else {
    AskToClose();
    return;
  }
  Stage = TStage::LieSent;
}

void Destroy(wl_client*, wl_resource* R) { wl_resource_destroy(R); }

// ---- regions and surfaces -------------------------------------------------

const struct wl_region_interface RegionImpl = {
    .destroy = Destroy,
    .add = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .subtract = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
};

// The buffers attached and shown, each forgotten when the client destroys it.
struct TSurface {
  struct TSlot {
    wl_resource* Buffer = nullptr;
    wl_listener Gone{};
    void Set(wl_resource* New) {
      if (Buffer) wl_list_remove(&Gone.link);
      Buffer = New;
      if (!New) return;
      Gone.notify = [](wl_listener* L, void*) {
        TSlot* Slot = wl_container_of(L, Slot, Gone);
        wl_list_remove(&Slot->Gone.link);
        Slot->Buffer = nullptr;
      };
      wl_resource_add_destroy_listener(New, &Gone);
    }
  };
  TSlot Pending, Current;
  ~TSurface() {
    Pending.Set(nullptr);
    Current.Set(nullptr);
  }
};

const struct wl_surface_interface SurfaceImpl = {
    .destroy = Destroy,
    .attach =
        [](wl_client*, wl_resource* R, wl_resource* Buffer, std::int32_t, std::int32_t) {
          static_cast<TSurface*>(wl_resource_get_user_data(R))->Pending.Set(Buffer);
        },
    .damage = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .frame =
        [](wl_client* C, wl_resource* R, std::uint32_t Id) {
          wl_resource* Callback = wl_resource_create(C, &wl_callback_interface, 1, Id);
          if (!Callback) return wl_resource_post_no_memory(R);
          wl_callback_send_done(Callback, 0);
          wl_resource_destroy(Callback);
        },
    .set_opaque_region = [](wl_client*, wl_resource*, wl_resource*) {},
    .set_input_region = [](wl_client*, wl_resource*, wl_resource*) {},
    .commit =
        [](wl_client*, wl_resource* R) {
          auto* S = static_cast<TSurface*>(wl_resource_get_user_data(R));
          NoteClientMemory();
          wl_resource* Buffer = S->Pending.Buffer;
          if (!Buffer) return;
          if (wl_shm_buffer* Shm = wl_shm_buffer_get(Buffer)) {
            WidestBuffer = std::max(WidestBuffer, wl_shm_buffer_get_width(Shm));
            TallestBuffer = std::max(TallestBuffer, wl_shm_buffer_get_height(Shm));
          }
          // The one shown before is let go at once, as a quick compositor does.
          if (S->Current.Buffer && S->Current.Buffer != Buffer) wl_buffer_send_release(S->Current.Buffer);
          S->Pending.Set(nullptr);
          S->Current.Set(Buffer);
          if (R != ToplevelSurface) return;
          if (wl_shm_buffer* Shm = wl_shm_buffer_get(Buffer); Shm && Scenario.Commands >= 0) WriteFrame(Shm);
          if (Stage == TStage::Starting) WindowShown();
          else if (Stage == TStage::LieSent) AskToClose();
        },
    .set_buffer_transform = [](wl_client*, wl_resource*, std::int32_t) {},
    .set_buffer_scale =
        [](wl_client*, wl_resource*, std::int32_t Scale) { LargestScale = std::max(LargestScale, Scale); },
    .damage_buffer = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .offset = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
};

const struct wl_compositor_interface CompositorImpl = {
    .create_surface =
        [](wl_client* C, wl_resource* R, std::uint32_t Id) {
          wl_resource* Surface = wl_resource_create(C, &wl_surface_interface, wl_resource_get_version(R), Id);
          if (!Surface) return wl_resource_post_no_memory(R);
          wl_resource_set_implementation(Surface, &SurfaceImpl, new TSurface, [](wl_resource* S) {
            if (S == ToplevelSurface) ToplevelSurface = nullptr;
            delete static_cast<TSurface*>(wl_resource_get_user_data(S));
          });
        },
    .create_region =
        [](wl_client* C, wl_resource* R, std::uint32_t Id) {
          wl_resource* Region = wl_resource_create(C, &wl_region_interface, 1, Id);
          if (!Region) return wl_resource_post_no_memory(R);
          wl_resource_set_implementation(Region, &RegionImpl, nullptr, nullptr);
        },
};

// ---- xdg-shell ------------------------------------------------------------

const struct xdg_toplevel_interface ToplevelImpl = {
    .destroy = Destroy,
    .set_parent = [](wl_client*, wl_resource*, wl_resource*) {},
    .set_title = [](wl_client*, wl_resource*, const char*) {},
    .set_app_id = [](wl_client*, wl_resource*, const char*) {},
    .show_window_menu = [](wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::int32_t, std::int32_t) {},
    .move =
        [](wl_client*, wl_resource*, wl_resource*, std::uint32_t MoveSerial) {
          std::printf("move %" PRIu32 "\n", MoveSerial);
          std::fflush(stdout);
        },
    .resize = [](wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::uint32_t) {},
    .set_max_size = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
    .set_min_size = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
    .set_maximized =
        [](wl_client*, wl_resource*) {
          std::printf("maximize\n");
          std::fflush(stdout);
        },
    .unset_maximized = [](wl_client*, wl_resource*) {},
    .set_fullscreen = [](wl_client*, wl_resource*, wl_resource*) {},
    .unset_fullscreen = [](wl_client*, wl_resource*) {},
    .set_minimized =
        [](wl_client*, wl_resource*) {
          std::printf("minimize\n");
          std::fflush(stdout);
        },
};

const struct xdg_surface_interface XdgSurfaceImpl = {
    .destroy = Destroy,
    .get_toplevel =
        [](wl_client* C, wl_resource* R, std::uint32_t Id) {
          wl_resource* T = wl_resource_create(C, &xdg_toplevel_interface, wl_resource_get_version(R), Id);
          if (!T) return wl_resource_post_no_memory(R);
          MostToplevels = std::max(MostToplevels, ++Toplevels);
          wl_resource_set_implementation(T, &ToplevelImpl, nullptr, [](wl_resource* Gone) {
            --Toplevels;
            if (Gone == Toplevel) Toplevel = nullptr;
          });
          // The first toplevel is the one the lies are for; others (an error
          // box) are only counted.
          if (Toplevel) return;
          Toplevel = T;
          XdgSurface = R;
          ToplevelSurface = static_cast<wl_resource*>(wl_resource_get_user_data(R));
          if (!Scenario.NeverConfigure) SendConfigure(Scenario.FirstWidth, Scenario.FirstHeight);
        },
    .get_popup = [](wl_client*, wl_resource*, std::uint32_t, wl_resource*, wl_resource*) {},
    .set_window_geometry = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .ack_configure = [](wl_client*, wl_resource*, std::uint32_t) {},
};

const struct xdg_positioner_interface PositionerImpl = {
    .destroy = Destroy,
    .set_size = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
    .set_anchor_rect = [](wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .set_anchor = [](wl_client*, wl_resource*, std::uint32_t) {},
    .set_gravity = [](wl_client*, wl_resource*, std::uint32_t) {},
    .set_constraint_adjustment = [](wl_client*, wl_resource*, std::uint32_t) {},
    .set_offset = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
    .set_reactive = [](wl_client*, wl_resource*) {},
    .set_parent_size = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
    .set_parent_configure = [](wl_client*, wl_resource*, std::uint32_t) {},
};

const struct xdg_wm_base_interface WmBaseImpl = {
    .destroy = Destroy,
    .create_positioner =
        [](wl_client* C, wl_resource* R, std::uint32_t Id) {
          wl_resource* P = wl_resource_create(C, &xdg_positioner_interface, wl_resource_get_version(R), Id);
          if (!P) return wl_resource_post_no_memory(R);
          wl_resource_set_implementation(P, &PositionerImpl, nullptr, nullptr);
        },
    .get_xdg_surface =
        [](wl_client* C, wl_resource* R, std::uint32_t Id, wl_resource* Surface) {
          wl_resource* X = wl_resource_create(C, &xdg_surface_interface, wl_resource_get_version(R), Id);
          if (!X) return wl_resource_post_no_memory(R);
          wl_resource_set_implementation(X, &XdgSurfaceImpl, Surface, [](wl_resource* Gone) {
            if (Gone == XdgSurface) XdgSurface = nullptr;
          });
        },
    .pong = [](wl_client*, wl_resource*, std::uint32_t) {},
};

// ---- the seat and the output ----------------------------------------------

// A keymap file of Length bytes, said to be of Size bytes.
void SendKeymap(wl_resource* K) {
  if (Scenario.Keymap != "short") return;
  const int Fd = memfd_create("hostile-keymap", MFD_CLOEXEC);
  if (Fd < 0) return;
  const char Text[] = "xkb_keymap {";
  Ignore(write(Fd, Text, sizeof Text - 1));
  wl_keyboard_send_keymap(K, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, Fd, 1 << 20);
  close(Fd);
}

const struct wl_keyboard_interface KeyboardImpl = {.release = Destroy};
const struct wl_touch_interface TouchImpl = {.release = Destroy};
const struct wl_pointer_interface PointerImpl = {
    .set_cursor = [](wl_client*, wl_resource*, std::uint32_t, wl_resource*, std::int32_t, std::int32_t) {},
    .release = Destroy,
};

// A seat's device, kept in Slot until the client lets it go; null when none
// could be made.
wl_resource* MakeDevice(wl_client* C, wl_resource* Seat, std::uint32_t Id, const wl_interface* Interface,
                        const void* Impl, wl_resource*& Slot) {
  wl_resource* R = wl_resource_create(C, Interface, wl_resource_get_version(Seat), Id);
  if (!R) {
    wl_resource_post_no_memory(Seat);
    return nullptr;
  }
  wl_resource_set_implementation(R, Impl, &Slot, [](wl_resource* Gone) {
    auto* Kept = static_cast<wl_resource**>(wl_resource_get_user_data(Gone));
    if (*Kept == Gone) *Kept = nullptr;
  });
  Slot = R;
  return R;
}

const struct wl_seat_interface SeatImpl = {
    .get_pointer =
        [](wl_client* C, wl_resource* R, std::uint32_t Id) {
          wl_resource* P = wl_resource_create(C, &wl_pointer_interface, wl_resource_get_version(R), Id);
          if (!P) return wl_resource_post_no_memory(R);
          wl_resource_set_implementation(P, &PointerImpl, nullptr, nullptr);
        },
    .get_keyboard =
        [](wl_client* C, wl_resource* R, std::uint32_t Id) {
          if (wl_resource* K = MakeDevice(C, R, Id, &wl_keyboard_interface, &KeyboardImpl, Keyboard)) SendKeymap(K);
        },
    .get_touch =
        [](wl_client* C, wl_resource* R, std::uint32_t Id) {
          MakeDevice(C, R, Id, &wl_touch_interface, &TouchImpl, Touch);
        },
    .release = Destroy,
};

const struct wl_output_interface OutputImpl = {.release = Destroy};

// ---- scale ----------------------------------------------------------------

const struct wp_viewport_interface ViewportImpl = {
    .destroy = Destroy,
    .set_source = [](wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {},
    .set_destination = [](wl_client*, wl_resource*, std::int32_t, std::int32_t) {},
};
const struct wp_viewporter_interface ViewporterImpl = {
    .destroy = Destroy,
    .get_viewport =
        [](wl_client* C, wl_resource* R, std::uint32_t Id, wl_resource*) {
          wl_resource* V = wl_resource_create(C, &wp_viewport_interface, 1, Id);
          if (!V) return wl_resource_post_no_memory(R);
          wl_resource_set_implementation(V, &ViewportImpl, nullptr, nullptr);
        },
};
const struct wp_fractional_scale_v1_interface FractionalImpl = {.destroy = Destroy};
const struct wp_fractional_scale_manager_v1_interface FractionalManagerImpl = {
    .destroy = Destroy,
    .get_fractional_scale =
        [](wl_client* C, wl_resource* R, std::uint32_t Id, wl_resource*) {
          wl_resource* F = wl_resource_create(C, &wp_fractional_scale_v1_interface, 1, Id);
          if (!F) return wl_resource_post_no_memory(R);
          wl_resource_set_implementation(F, &FractionalImpl, nullptr, [](wl_resource* Gone) {
            if (Gone == Fractional) Fractional = nullptr;
          });
          if (!Fractional) Fractional = F;
        },
};

// ---- globals --------------------------------------------------------------

// What a global makes of a client's bind: a resource with its implementation,
// and what the protocol sends at once.
struct TGlobal {
  const wl_interface* Interface;
  int Version;  // the highest the program binds
  const void* Impl;
};

void Bind(wl_client* C, void* Data, std::uint32_t Version, std::uint32_t Id) {
  const auto* G = static_cast<const TGlobal*>(Data);
  wl_resource* R = wl_resource_create(C, G->Interface, static_cast<int>(Version), Id);
  if (!R) return wl_client_post_no_memory(C);
  wl_resource_set_implementation(R, G->Impl, nullptr, nullptr);
  if (G->Interface == &wl_seat_interface) {
    wl_seat_send_capabilities(R, WL_SEAT_CAPABILITY_KEYBOARD | WL_SEAT_CAPABILITY_POINTER |
                                     (Scenario.Commands >= 0 ? static_cast<std::uint32_t>(WL_SEAT_CAPABILITY_TOUCH) : 0u));
  } else if (G->Interface == &wl_output_interface) {
    wl_output_send_geometry(R, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "hostile", "output",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(R, WL_OUTPUT_MODE_CURRENT, 1024, 768, 60000);
    if (Version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(R, Scenario.OutputScale);
    if (Version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(R);
  }
}

const TGlobal Globals[] = {
    {&wl_compositor_interface, 4, &CompositorImpl},
    {&xdg_wm_base_interface, 5, &WmBaseImpl},
    {&wl_seat_interface, 5, &SeatImpl},
    {&wl_output_interface, 3, &OutputImpl},
    {&wp_viewporter_interface, 1, &ViewporterImpl},
    {&wp_fractional_scale_manager_v1_interface, 1, &FractionalManagerImpl},
};

bool Size(const char* Text, std::int64_t& W, std::int64_t& H) {
  return std::sscanf(Text, "%" SCNd64 "x%" SCNd64, &W, &H) == 2;
}

bool Parse(int Argc, char** Argv) {
  for (int I = 1; I < Argc; ++I) {
    const std::string A = Argv[I];
    std::int64_t W = 0, H = 0;
    if (A.rfind("--keymap=", 0) == 0) {
      Scenario.Keymap = A.substr(9);
    } else if (A.rfind("--output-scale=", 0) == 0) {
      Scenario.OutputScale = static_cast<std::int32_t>(std::strtoll(A.c_str() + 15, nullptr, 10));
    } else if (A.rfind("--first=", 0) == 0 && Size(A.c_str() + 8, W, H)) {
      Scenario.FirstWidth = static_cast<std::int32_t>(W);
      Scenario.FirstHeight = static_cast<std::int32_t>(H);
    } else if (A.rfind("--touch=", 0) == 0 && A.find(',') != std::string::npos) {
      Scenario.Commands = static_cast<int>(std::strtol(A.c_str() + 8, nullptr, 10));
      Scenario.Frames = A.substr(A.find(',') + 1);
    } else if (A == "--stall") {
      Scenario.Stall = true;
    } else if (A == "--never-configure") {
      Scenario.NeverConfigure = true;
    } else if (A.rfind("--later=configure:", 0) == 0 && Size(A.c_str() + 18, W, H)) {
      Scenario.Later = "configure";
      Scenario.LaterA = W;
      Scenario.LaterB = H;
    } else if (A.rfind("--later=fractional:", 0) == 0) {
      Scenario.Later = "fractional";
      Scenario.LaterA = std::strtoll(A.c_str() + 19, nullptr, 10);
    } else {
      std::fprintf(stderr, "hostile_compositor: unknown argument %s\n", A.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (!Parse(Argc, Argv)) return 2;
  Display = wl_display_create();
  // The socket is named by WAYLAND_DISPLAY, in XDG_RUNTIME_DIR.
  if (!Display || wl_display_add_socket(Display, nullptr) != 0 || wl_display_init_shm(Display) != 0) {
    std::fprintf(stderr, "hostile_compositor: cannot open the socket\n");
    return 2;
  }
  for (const TGlobal& G : Globals) wl_global_create(Display, G.Interface, G.Version, const_cast<TGlobal*>(&G), Bind);

  static wl_listener Created, Gone;
  Gone.notify = [](wl_listener*, void*) {
    NoteClientMemory();
    Client = nullptr;
    wl_display_terminate(Display);
  };
  Created.notify = [](wl_listener*, void* Data) {
    if (Client) return;
    Client = static_cast<wl_client*>(Data);
    wl_client_add_destroy_listener(Client, &Gone);
  };
  wl_display_add_client_created_listener(Display, &Created);

  wl_event_loop* Loop = wl_display_get_event_loop(Display);
  CloseTimer = wl_event_loop_add_timer(Loop, CloseDue, nullptr);
  wl_event_source* GiveUp = wl_event_loop_add_timer(Loop, [](void*) {
    wl_display_terminate(Display);
    return 0;
  }, nullptr);
  wl_event_source_timer_update(GiveUp, 30000);
  wl_event_source* Commands = nullptr;
  if (Scenario.Commands >= 0) {
    Commands = wl_event_loop_add_fd(Loop, Scenario.Commands, WL_EVENT_READABLE, CommandsReady, nullptr);
    // A test of several steps on a loaded machine takes longer than a lie.
    wl_event_source_timer_update(GiveUp, 120000);
  }
  // Ready: the test starts the program once it reads this line.
  std::printf("ready\n");
  std::fflush(stdout);
  if (Scenario.Stall)
    for (;;) pause();
  wl_display_run(Display);

  NoteClientMemory();
  std::printf("toplevels %d\nbuffer %d %d\nscale %d\npeak-kb %ld\n", MostToplevels, WidestBuffer, TallestBuffer,
              LargestScale, PeakKb);
  wl_event_source_remove(GiveUp);
  if (Commands) wl_event_source_remove(Commands);
  wl_event_source_remove(CloseTimer);
  wl_display_destroy_clients(Display);
  wl_display_destroy(Display);
  return 0;
}
