/*
 * Opens the connection to the compositor, binds its globals and turns what it sends into calls on
 * the windows. Static listener tables get the connection as their data pointer and forward to its
 * methods, which find the target window by surface. Windows post work to a queue, and RunOne runs
 * one piece at a time, reading from the socket while the queue is empty. Cursor themes are read on
 * a second thread and key repeats come from a timer; both come back to the loop through event
 * sources. Until construction ends a failure throws; afterwards it ends the process.
 */
#include "Connection.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Application.h"
#include "Quote.h"
#include "SurfaceWindow.h"

namespace {

// What libwayland would print on stderr by itself, kept for the one line
// that says why the connection failed.
std::string LibraryMessage;

// Each message replaces the one before, so the last one logged is reported. Text beyond 511
// characters is cut by vsnprintf. "error: no socket\n" is kept as "no socket".
void KeepLibraryMessage(const char* Format, va_list Args) {
  char Text[512];
  std::vsnprintf(Text, sizeof Text, Format, Args);
  LibraryMessage = Text;
  while (!LibraryMessage.empty() && LibraryMessage.back() == '\n') LibraryMessage.pop_back();
  if (LibraryMessage.starts_with("error: ")) LibraryMessage.erase(0, 7);
}

// Quoted: the environment's to choose, like what the library passes on.
std::string DisplayName() {
  if (const char* Socket = std::getenv("WAYLAND_SOCKET"); Socket && *Socket) return "socket " + QuoteOutside(Socket);
  const char* Name = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset, and the name falls back to libwayland's default.
  return QuoteOutside(Name && *Name ? Name : "wayland-0");
}

// Binds at the lower of the two versions: a seat offered at 9 and wanted at 5 is bound at 5.
// Wanted therefore also limits which events can arrive, and raising it means the listener must
// have handlers for the newer ones.
template <class T>
T* Bind(wl_registry* Registry, std::uint32_t Name, const wl_interface* Interface, std::uint32_t Offered,
        std::uint32_t Wanted) {
  return static_cast<T*>(wl_registry_bind(Registry, Name, Interface, std::min(Offered, Wanted)));
}

const wl_registry_listener RegistryListener = {
    .global = [](void* Data, wl_registry*, std::uint32_t Name, const char* Interface, std::uint32_t Version) {
      static_cast<TWlConnection*>(Data)->Global(Name, Interface, Version);
    },
    .global_remove = [](void* Data, wl_registry*, std::uint32_t Name) {
      static_cast<TWlConnection*>(Data)->GlobalRemove(Name);
    }};

// Answered right in the callback rather than through the queue, so a slow handler queued ahead
// cannot delay the pong once the ping is dispatched.
const xdg_wm_base_listener WmBaseListener = {
    .ping = [](void*, xdg_wm_base* Base, std::uint32_t Serial) { xdg_wm_base_pong(Base, Serial); }};

const wl_seat_listener SeatListener = {
    .capabilities = [](void* Data, wl_seat*, std::uint32_t Caps) {
      static_cast<TWlConnection*>(Data)->SeatCapabilities(Caps);
    },
    .name = [](void*, wl_seat*, const char*) {}};

// Objects bound at an older version than their release request have only destroy.
void ReleaseOutput(wl_output* O) {
  wl_output_get_version(O) >= WL_OUTPUT_RELEASE_SINCE_VERSION ? wl_output_release(O) : wl_output_destroy(O);
}

// The data pointer is the connection passed to add_listener; a listener registered with anything
// else must not use this.
TWlConnection* Of(void* Data) { return static_cast<TWlConnection*>(Data); }

// Events of no interest still get an empty handler, because libwayland aborts the program when an
// event arrives for a null slot.
const wl_pointer_listener PointerListener = {
    .enter = [](void* Data, wl_pointer*, std::uint32_t Serial, wl_surface* Surface, wl_fixed_t X,
                wl_fixed_t Y) { Of(Data)->PointerEnter(Serial, Surface, X, Y); },
    .leave = [](void* Data, wl_pointer*, std::uint32_t, wl_surface* Surface) { Of(Data)->PointerLeave(Surface); },
    .motion = [](void* Data, wl_pointer*, std::uint32_t, wl_fixed_t X, wl_fixed_t Y) {
      Of(Data)->PointerMotion(X, Y);
    },
    .button = [](void* Data, wl_pointer*, std::uint32_t Serial, std::uint32_t Time, std::uint32_t Button,
                 std::uint32_t State) { Of(Data)->PointerButton(Serial, Time, Button, State); },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_touch_listener TouchListener = {
    .down = [](void* Data, wl_touch*, std::uint32_t Serial, std::uint32_t Time, wl_surface* Surface, std::int32_t Id,
               wl_fixed_t X, wl_fixed_t Y) { Of(Data)->TouchDown(Serial, Time, Surface, Id, X, Y); },
    .up = [](void* Data, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t Id) { Of(Data)->TouchUp(Id); },
    .motion = [](void* Data, wl_touch*, std::uint32_t, std::int32_t Id, wl_fixed_t X, wl_fixed_t Y) {
      Of(Data)->TouchMotion(Id, X, Y);
    },
    .frame = [](void*, wl_touch*) {},
    .cancel = [](void* Data, wl_touch*) { Of(Data)->TouchCancel(); },
    .shape = [](void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    .orientation = [](void*, wl_touch*, std::int32_t, wl_fixed_t) {},
};

const wl_keyboard_listener KeyboardListener = {
    .keymap = [](void* Data, wl_keyboard*, std::uint32_t Format, std::int32_t Fd,
                 std::uint32_t Size) { Of(Data)->KeyboardKeymap(Format, Fd, Size); },
    .enter = [](void* Data, wl_keyboard*, std::uint32_t, wl_surface* Surface, wl_array*) {
      Of(Data)->KeyboardEnter(Surface);
    },
    .leave = [](void* Data, wl_keyboard*, std::uint32_t, wl_surface* Surface) { Of(Data)->KeyboardLeave(Surface); },
    .key = [](void* Data, wl_keyboard*, std::uint32_t, std::uint32_t Time, std::uint32_t Key, std::uint32_t State) {
      Of(Data)->KeyboardKey(Key, State, Time);
    },
    .modifiers = [](void* Data, wl_keyboard*, std::uint32_t, std::uint32_t Depressed, std::uint32_t Latched,
                    std::uint32_t Locked,
                    std::uint32_t Group) { Of(Data)->KeyboardModifiers(Depressed, Latched, Locked, Group); },
    .repeat_info = [](void* Data, wl_keyboard*, std::int32_t Rate, std::int32_t Delay) {
      Of(Data)->KeyboardRepeatInfo(Rate, Delay);
    },
};

}  // namespace

TWlConnection::TWlConnection(const std::string& ATitle) : Title(ATitle) {
  LoadWaylandLibraries();
  wl_log_set_handler_client(KeepLibraryMessage);
  // A message left from an earlier attempt would otherwise be given as the reason for this one.
  LibraryMessage.clear();
  Display = wl_display_connect(nullptr);
  if (!Display)
    throw Exception("cannot connect to the Wayland compositor " + DisplayName() +
                    ": " + (LibraryMessage.empty() ? std::strerror(errno) : QuoteOutside(LibraryMessage)));
  try {
    Registry = wl_display_get_registry(Display);
    wl_registry_add_listener(Registry, &RegistryListener, this);
    // The globals, then what the bound ones say of themselves (outputs' scales,
    // the seat's devices): two round trips, each within the deadline, which
    // runs on until the first window shows.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ConnectDeadlineSeconds);
    // The same limit as Deadline, in the microseconds the event loop counts in. Deadline bounds
    // the round trips below; this one goes on to bound the wait for the first window.
    StartDeadline.Deadline = MonotonicMicroseconds() + ConnectDeadlineSeconds * 1000000ull;
    for (int Trip = 0; Trip < 2; ++Trip) {
      // The callback is ours to free should the compositor never answer it.
      struct TSync {
        wl_callback* Callback = nullptr;
        ~TSync() {
          if (Callback) wl_callback_destroy(Callback);
        }
      } Sync;
      static const wl_callback_listener SyncListener = {
          .done = [](void* Data, wl_callback* Callback, std::uint32_t) {
            // Clearing the pointer ends the waiting loop and keeps TSync's destructor from
            // destroying the callback a second time.
            static_cast<TSync*>(Data)->Callback = nullptr;
            wl_callback_destroy(Callback);
          }};
      Sync.Callback = wl_display_sync(Display);
      wl_callback_add_listener(Sync.Callback, &SyncListener, &Sync);
      // Other events may be dispatched before the answer comes, so the time left is worked out
      // afresh on each turn.
      while (Sync.Callback) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
        // Zero or less must stop here: a negative timeout would make ReadAndDispatch wait for
        // ever.
        if (Left.count() <= 0 || !ReadAndDispatch(static_cast<int>(Left.count())))
          throw Exception("the Wayland compositor " + DisplayName() + " did not answer within " +
                          std::to_string(ConnectDeadlineSeconds) + " seconds");
      }
    }
    // Without these three no window can be made. The other globals may stay null.
    const char* Missing = !Compositor ? "wl_compositor" : !Shm ? "wl_shm" : !WmBase ? "xdg_wm_base" : nullptr;
    if (Missing)
      throw Exception("the Wayland compositor " + DisplayName() + " does not offer " + Missing);
    // Should this fail, RepeatTimer stays -1 and held keys do not repeat; StartRepeat, StopRepeat
    // and ReadAndDispatch all check for it.
    RepeatTimer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (RepeatTimer >= 0) {
      AddEventSource(Repeat);
      RepeatWaited = true;
    }
    AddEventSource(StartDeadline);
    StartWaited = true;
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so what was made so far
    // is released here.
    Close();
    throw;
  }
  // From here on Fail ends the process instead of throwing.
  Established = true;
}

TWlConnection::~TWlConnection() { Close(); }

// Takes down a connection in any state of construction, which is why each member is tested first.
// It runs once per object, from the failed constructor or from the destructor; most handles are
// not reset, so a second call would release them again.
void TWlConnection::Close() {
  if (std::exchange(StartWaited, false)) RemoveEventSource(StartDeadline);
  if (std::exchange(RepeatWaited, false)) RemoveEventSource(Repeat);
  if (RepeatTimer >= 0) close(RepeatTimer);
  if (CursorSurface) wl_surface_destroy(CursorSurface);
  // The thread uses Shm and writes to CursorReady, so it is joined before either goes. A theme it
  // finished but CursorLoaded never took is still in LoadedTheme and is destroyed here.
  if (CursorLoader.joinable()) {
    CursorLoader.join();
    RemoveEventSource(CursorSource);
    if (LoadedTheme) wl_cursor_theme_destroy(LoadedTheme);
  }
  if (CursorReady >= 0) close(CursorReady);
  if (CursorTheme) wl_cursor_theme_destroy(CursorTheme);
  // Devices go before the seat they came from, and the proxies before the display, which must
  // outlive them.
  if (Pointer) ReleasePointer();
  if (Keyboard) ReleaseKeyboard();
  if (Touch) ReleaseTouch();
  if (Seat) wl_seat_get_version(Seat) >= WL_SEAT_RELEASE_SINCE_VERSION ? wl_seat_release(Seat) : wl_seat_destroy(Seat);
  for (auto& O : Outputs) ReleaseOutput(O->Output);
  Outputs.clear();
  if (FractionalScale) wp_fractional_scale_manager_v1_destroy(FractionalScale);
  if (Viewporter) wp_viewporter_destroy(Viewporter);
  if (Decorations) zxdg_decoration_manager_v1_destroy(Decorations);
  if (WmBase) xdg_wm_base_destroy(WmBase);
  if (Shm) wl_shm_destroy(Shm);
  if (Compositor) wl_compositor_destroy(Compositor);
  if (Registry) wl_registry_destroy(Registry);
  if (Display) {
    // Sends the release requests still in the buffer; disconnecting does not.
    wl_display_flush(Display);
    wl_display_disconnect(Display);
  }
  Display = nullptr;
}

// ---- globals ------------------------------------------------------------------

void TWlConnection::Global(std::uint32_t Name, const char* Interface, std::uint32_t Version) {
  // The first offer of each single global wins and later ones are passed over; outputs are
  // collected, however many there are. This also runs after construction, when a screen is plugged
  // in.
  const std::string_view I = Interface;
  if (I == wl_compositor_interface.name && !Compositor) {
    Compositor = Bind<wl_compositor>(Registry, Name, &wl_compositor_interface, Version, 4);
  } else if (I == wl_shm_interface.name && !Shm) {
    Shm = Bind<wl_shm>(Registry, Name, &wl_shm_interface, Version, 1);
  } else if (I == xdg_wm_base_interface.name && !WmBase) {
    WmBase = Bind<xdg_wm_base>(Registry, Name, &xdg_wm_base_interface, Version, 5);
    xdg_wm_base_add_listener(WmBase, &WmBaseListener, this);
  } else if (I == zxdg_decoration_manager_v1_interface.name && !Decorations) {
    Decorations = Bind<zxdg_decoration_manager_v1>(Registry, Name, &zxdg_decoration_manager_v1_interface, Version, 1);
  } else if (I == wp_viewporter_interface.name && !Viewporter) {
    Viewporter = Bind<wp_viewporter>(Registry, Name, &wp_viewporter_interface, Version, 1);
  } else if (I == wp_fractional_scale_manager_v1_interface.name && !FractionalScale) {
    FractionalScale = Bind<wp_fractional_scale_manager_v1>(Registry, Name, &wp_fractional_scale_manager_v1_interface,
                                                           Version, 1);
  } else if (I == wl_seat_interface.name && !Seat) {
    Seat = Bind<wl_seat>(Registry, Name, &wl_seat_interface, Version, 5);
    wl_seat_add_listener(Seat, &SeatListener, this);
  } else if (I == wl_output_interface.name) {
    // The listener keeps the object's address, so it lives on the heap, where growth of Outputs
    // cannot move it.
    auto O = std::make_unique<TOutput>();
    O->Owner = this;
    O->Name = Name;
    O->Output = Bind<wl_output>(Registry, Name, &wl_output_interface, Version, 3);
    // Scale bounded: a compositor's number beyond any screen's is not believed.
    static const wl_output_listener Listener = {
        .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       const char*, const char*, std::int32_t) {},
        .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
        .done = [](void* Data, wl_output*) {
          auto* Out = static_cast<TOutput*>(Data);
          Out->Owner->OutputChanged(*Out, false);
        },
        .scale = [](void* Data, wl_output* Output, std::int32_t Scale) {
          auto* Out = static_cast<TOutput*>(Data);
          // Held back until done, so that an output's changes take effect together. A scale of 0
          // becomes 1, and 9 becomes MaxOutputScale, 5.
          Out->PendingScale = std::clamp(Scale, 1, MaxOutputScale);
          // Before version 2 no done follows: the scale holds at once.
          if (wl_output_get_version(Output) < WL_OUTPUT_DONE_SINCE_VERSION) Out->Owner->OutputChanged(*Out, false);
        },
        .name = [](void*, wl_output*, const char*) {},
        .description = [](void*, wl_output*, const char*) {},
    };
    wl_output_add_listener(O->Output, &Listener, O.get());
    Outputs.push_back(std::move(O));
  }
}

void TWlConnection::GlobalRemove(std::uint32_t Name) {
  // A removed global that is not one of our outputs matches nothing and is ignored. The windows
  // are told while the wl_output is still valid, since they know it by its pointer; it is released
  // after that.
  std::erase_if(Outputs, [&](const auto& O) {
    if (O->Name != Name) return false;
    OutputChanged(*O, true);
    ReleaseOutput(O->Output);
    return true;
  });
}

void TWlConnection::OutputChanged(TOutput& Output, bool Removed) {
  // A done that brought no new scale stops here, so the windows are not bothered. A removal goes
  // through whatever the scale.
  if (!Removed && Output.PendingScale == Output.Scale) return;
  Output.Scale = Output.PendingScale;
  // Goes to all windows, on that output or not; each gets the output's pointer to judge by.
  for (auto& [Surface, Window] : Windows) Window->OutputChanged(Output.Output, Removed);
}

int TWlConnection::OutputScale() const {
  // Outputs at 1 and 2 give 2 here, where StartScale gives 1. With no outputs both give 1.
  int Largest = 1;
  for (const auto& O : Outputs) Largest = std::max(Largest, O->Scale);
  return Largest;
}

int TWlConnection::StartScale() const {
  // Starting from the maximum is right because scales are clamped to it, so any output can only
  // lower it.
  int Smallest = Outputs.empty() ? 1 : MaxOutputScale;
  for (const auto& O : Outputs) Smallest = std::min(Smallest, O->Scale);
  return Smallest;
}

int TWlConnection::ScaleOf(wl_output* Output) const {
  for (const auto& O : Outputs)
    if (O->Output == Output) return O->Scale;
  // An output that is not, or no longer, in the list counts as unscaled.
  return 1;
}

// ---- windows and the work queue -----------------------------------------------

void TWlConnection::Register(wl_surface* Surface, TWlSurfaceWindow* Window) {
  Windows[Surface] = Window;
  // A window allocated at a freed one's address gets a new number, so work left for the old one
  // cannot reach it.
  Ids[Window] = ++LastId;
}

void TWlConnection::Unregister(wl_surface* Surface) {
  // Must run before the window is freed: the seat's events go through the raw pointers cleared
  // here. Work already queued stays in the queue and is dropped by RunOne, which no longer finds
  // its number. An unknown surface is ignored.
  auto Found = Windows.find(Surface);
  if (Found == Windows.end()) return;
  TWlSurfaceWindow* Window = Found->second;
  if (PointerWindow == Window) PointerWindow = nullptr;
  if (TouchWindow == Window) TouchWindow = nullptr;
  if (KeyboardWindow == Window) {
    KeyboardWindow = nullptr;
    StopRepeat();
  }
  Ids.erase(Window);
  Windows.erase(Found);
}

TWlSurfaceWindow* TWlConnection::Find(wl_surface* Surface) const {
  auto Found = Windows.find(Surface);
  return Found == Windows.end() ? nullptr : Found->second;
}

void TWlConnection::Post(TWlSurfaceWindow* Window, std::function<void()> Work) {
  auto Id = Ids.find(Window);
  // Work for a window that is not registered is dropped at once.
  if (Id != Ids.end()) Queue.push_back({Id->second, std::move(Work)});
}

void TWlConnection::RunOne() {
  // The cursor theme takes a while to read: a thread reads it once the first
  // window is up. The keymap takes a while to compile: it is compiled once
  // nothing waits, or when the first key comes.
  if (!CursorThemeScale && !CursorLoader.joinable() && Pointer && !Windows.empty()) LoadCursorTheme(OutputScale());
  // The zero timeout only looks: if anything was waiting it is dispatched and the compiling is put
  // off to a later call.
  if (Queue.empty() && Keys.Uncompiled() && !Windows.empty() && !ReadAndDispatch(0)) Keys.Compile();
  while (Queue.empty()) {
    ReadAndDispatch(-1);
    // What another connection did is presented at once, as an event's work is.
    if (std::exchange(SourceWorked, false) && Queue.empty()) return;
  }
  // Taken out of the queue before it runs, as the work may itself post more.
  TPosted Next = std::move(Queue.front());
  Queue.pop_front();
  // When no window has the number any more, the loop runs out and the work is dropped unrun.
  for (auto& [Window, Id] : Ids)
    if (Id == Next.Window) {
      // The work may close the form and so free the window: the sender is taken first.
      Application.Guarded(&Window->Sender(), [&Next] { Next.Work(); });
      // Returning at once matters: the work may have unregistered windows, which leaves this
      // loop's iterator invalid.
      return;
    }
}

void TWlConnection::PresentAll() {
  // The windows' requests gather in libwayland's buffer and go out together with the one flush.
  for (auto& [Surface, Window] : Windows) Window->Present();
  Flush();
}

void TWlConnection::DispatchUntil(const std::function<bool()>& Done) {
  while (!Done()) ReadAndDispatch(-1);
}

void TWlConnection::Flush() {
  // EAGAIN means that the socket is full; what is left stays buffered for a later flush and is no
  // failure.
  if (wl_display_flush(Display) < 0 && errno != EAGAIN) Fail();
}

// Reads what the compositor sent, or waits Timeout ms (-1: for ever) for it;
// false when nothing came in time. A due key repeat counts as something.
bool TWlConnection::ReadAndDispatch(int Timeout) {
  // Nonzero means that events are already queued, and libwayland allows no read until they are
  // dispatched. That counts as something having come, though nothing was read from the socket.
  if (wl_display_prepare_read(Display) != 0) {
    if (wl_display_dispatch_pending(Display) < 0) Fail();
    return true;
  }
  // Requests must go out before sleeping, or the compositor could be waiting for them while we
  // wait for its answer.
  if (wl_display_flush(Display) < 0 && errno != EAGAIN) {
    // A prepared read has to be ended by either reading or cancelling, so each way out from here
    // on does one of them.
    wl_display_cancel_read(Display);
    Fail();
  }
  if (Timeout < 0) {
    // The compositor, the key repeat and the other connections, together.
    if (!WaitForInput(wl_display_get_fd(Display))) {
      // False means that another source had its work done, not the display's. SourceWorked lets
      // RunOne return with an empty queue, so that the result gets presented.
      wl_display_cancel_read(Display);
      SourceWorked = true;
      return true;
    }
    if (wl_display_read_events(Display) < 0) Fail();
    if (wl_display_dispatch_pending(Display) < 0) Fail();
    return true;
  }
  // With a time limit only the display and the key repeat are watched. The other sources, the
  // start's deadline among them, are not served here.
  pollfd Fds[2] = {{wl_display_get_fd(Display), POLLIN, 0}, {RepeatTimer, POLLIN, 0}};
  int Ready;
  // A signal restarts the wait with the full timeout. Without a timer only the first entry is
  // passed.
  do Ready = poll(Fds, RepeatTimer >= 0 ? 2 : 1, Timeout);
  while (Ready < 0 && errno == EINTR);
  if (Ready <= 0) {
    wl_display_cancel_read(Display);
    return false;
  }
  // Tests for any flag, not just POLLIN, so that a hang-up or error also reaches read_events and
  // is reported by Fail.
  if (Fds[0].revents) {
    if (wl_display_read_events(Display) < 0) Fail();
  } else {
    wl_display_cancel_read(Display);
  }
  // Dispatched before the repeat: if the key's release came together with the timer, StopRepeat
  // has cleared RepeatKey by then and RepeatDue sends no extra press.
  if (wl_display_dispatch_pending(Display) < 0) Fail();
  if (RepeatTimer >= 0 && (Fds[1].revents & POLLIN)) RepeatDue();
  return true;
}

void TWlConnection::Shown() {
  // The exchange makes later calls do nothing, so the source is removed once, here or in Close.
  if (std::exchange(StartWaited, false)) RemoveEventSource(StartDeadline);
}

// Runs when the deadline passes with the source still waited on, that is, before Shown was called.
void TWlConnection::TStartDeadline::Dispatch() {
  Owner.Fatal("the Wayland compositor " + DisplayName() + " did not show the window within " +
              std::to_string(ConnectDeadlineSeconds) + " seconds");
}

void TWlConnection::Fatal(const std::string& Reason) {
  std::fprintf(stderr, "%s: %s\n", Title.c_str(), Reason.c_str());
  std::fflush(stderr);
  // Leaves without running destructors or exit handlers, which could touch the dead connection;
  // hence the explicit flush above.
  _exit(1);
}

void TWlConnection::Fail() {
  std::string Reason;
  // EPROTO means that the compositor rejected a request, and libwayland then knows the object and
  // code, giving for instance "error 3 on xdg_surface@12". Other errors are plain errno values.
  if (const int Error = wl_display_get_error(Display); Error == EPROTO) {
    const wl_interface* Interface = nullptr;
    std::uint32_t Id = 0;
    const std::uint32_t Code = wl_display_get_protocol_error(Display, &Interface, &Id);
    Reason = "the Wayland compositor " + DisplayName() + " ended the connection: error " + std::to_string(Code) +
             " on " + (Interface ? Interface->name : "an object") + "@" + std::to_string(Id);
  } else {
    Reason = "lost the connection to the Wayland compositor " + DisplayName();
    if (Error) Reason += std::string(": ") + std::strerror(Error);
  }
  // The constructor's catch closes what was opened and passes this on to the caller.
  if (!Established) throw Exception(Reason);
  // A lost connection cannot be recovered from: one clear line and out.
  Fatal(Reason);
}

void TWlConnection::ReleasePointer() {
  wl_pointer_get_version(Pointer) >= WL_POINTER_RELEASE_SINCE_VERSION ? wl_pointer_release(Pointer)
                                                                       : wl_pointer_destroy(Pointer);
  // Null again, so that SeatCapabilities asks for a new pointer should the seat regain one.
  Pointer = nullptr;
}

void TWlConnection::ReleaseKeyboard() {
  wl_keyboard_get_version(Keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION ? wl_keyboard_release(Keyboard)
                                                                          : wl_keyboard_destroy(Keyboard);
  Keyboard = nullptr;
}

void TWlConnection::ReleaseTouch() {
  wl_touch_get_version(Touch) >= WL_TOUCH_RELEASE_SINCE_VERSION ? wl_touch_release(Touch) : wl_touch_destroy(Touch);
  Touch = nullptr;
}

// ---- the pointer --------------------------------------------------------------

void TWlConnection::SeatCapabilities(std::uint32_t Caps) {
  // Caps is the seat's whole present set, not a change, so each device is compared with what is
  // held: it is fetched when new, released when gone and left alone otherwise.
  if ((Caps & WL_SEAT_CAPABILITY_POINTER) && !Pointer) {
    Pointer = wl_seat_get_pointer(Seat);
    wl_pointer_add_listener(Pointer, &PointerListener, this);
  } else if (!(Caps & WL_SEAT_CAPABILITY_POINTER) && Pointer) {
    // No leave event can be relied on once the device is gone, so the window is told here, before
    // the release.
    if (PointerWindow) PointerWindow->PointerLeave();
    PointerWindow = nullptr;
    ReleasePointer();
  }
  if ((Caps & WL_SEAT_CAPABILITY_KEYBOARD) && !Keyboard) {
    Keyboard = wl_seat_get_keyboard(Seat);
    wl_keyboard_add_listener(Keyboard, &KeyboardListener, this);
  } else if (!(Caps & WL_SEAT_CAPABILITY_KEYBOARD) && Keyboard) {
    // The surface is not looked at, so null will do. This also stops a running key repeat.
    KeyboardLeave(nullptr);
    ReleaseKeyboard();
  }
  if ((Caps & WL_SEAT_CAPABILITY_TOUCH) && !Touch) {
    Touch = wl_seat_get_touch(Seat);
    wl_touch_add_listener(Touch, &TouchListener, this);
  } else if (!(Caps & WL_SEAT_CAPABILITY_TOUCH) && Touch) {
    // A finger still held would otherwise keep Touching set and block later touches.
    TouchCancel();
    ReleaseTouch();
  }
}

// The serial is kept because set_cursor must name the latest enter. The cursor's image is
// undefined after an enter, so CursorShape is cleared to make the next SetCursor send it even if
// the shape is the same. The enter carries a position and is passed on as a motion.
void TWlConnection::PointerEnter(std::uint32_t Serial, wl_surface* Surface, wl_fixed_t X, wl_fixed_t Y) {
  PointerWindow = Find(Surface);
  EnterSerial = Serial;
  CursorShape.clear();
  if (PointerWindow) PointerWindow->PointerMotion(wl_fixed_to_double(X), wl_fixed_to_double(Y));
}

void TWlConnection::PointerLeave(wl_surface*) {
  if (PointerWindow) PointerWindow->PointerLeave();
  PointerWindow = nullptr;
}

void TWlConnection::PointerMotion(wl_fixed_t X, wl_fixed_t Y) {
  if (PointerWindow) PointerWindow->PointerMotion(wl_fixed_to_double(X), wl_fixed_to_double(Y));
}

void TWlConnection::PointerButton(std::uint32_t Serial, std::uint32_t Time, std::uint32_t Button,
                                  std::uint32_t State) {
  if (PointerWindow) PointerWindow->PointerButton(Serial, Time, Button, State == WL_POINTER_BUTTON_STATE_PRESSED);
}

// ---- touch --------------------------------------------------------------------

void TWlConnection::TouchDown(std::uint32_t Serial, std::uint32_t Time, wl_surface* Surface, std::int32_t Id,
                              wl_fixed_t X, wl_fixed_t Y) {
  // The first finger on one of our windows is held. With finger 0 down, finger 1's down, motion
  // and up are all ignored until 0 goes up. A finger on an unknown surface is not held, so the
  // next one may be.
  if (Touching) return;
  TouchWindow = Find(Surface);
  if (!TouchWindow) return;
  Touching = true;
  TouchId = Id;
  TouchWindow->TouchDown(Serial, Time, wl_fixed_to_double(X), wl_fixed_to_double(Y));
}

void TWlConnection::TouchUp(std::int32_t Id) {
  if (!Touching || Id != TouchId) return;
  // The point is let go even when its window went away meanwhile; otherwise no later touch would
  // be taken.
  Touching = false;
  if (TouchWindow) TouchWindow->TouchUp();
  TouchWindow = nullptr;
}

void TWlConnection::TouchMotion(std::int32_t Id, wl_fixed_t X, wl_fixed_t Y) {
  if (Touching && Id == TouchId && TouchWindow) TouchWindow->TouchMotion(wl_fixed_to_double(X), wl_fixed_to_double(Y));
}

void TWlConnection::TouchCancel() {
  // Cancel names no finger: it ends the whole touch sequence, so no id is compared.
  if (Touching && TouchWindow) TouchWindow->TouchCancel();
  Touching = false;
  TouchWindow = nullptr;
}

void TWlConnection::LoadCursorTheme(int Scale) {
  // One load at a time. A scale asked for meanwhile is not lost: SetCursor has noted it, and
  // CursorLoaded calls SetCursor again, which starts the next load.
  if (CursorLoader.joinable()) return;
  if (CursorReady < 0) CursorReady = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (CursorReady < 0) return;
  const char* SizeText = std::getenv("XCURSOR_SIZE");
  const long Asked = SizeText ? std::strtol(SizeText, nullptr, 10) : 0;
  // Unset, unreadable, negative or above 256 all give 24. At scale 2 the theme is then loaded at
  // 48 pixels.
  const int Size = Asked > 0 && Asked <= 256 ? static_cast<int>(Asked) : 24;
  const char* Theme = std::getenv("XCURSOR_THEME");
  LoadingScale = Scale;
  // libwayland-client takes requests from any thread; the buffers' events
  // come on this one's queue, and the theme sets no listener on them.
  CursorLoader = std::thread([this, Name = std::string(Theme ? Theme : ""), Pixels = Size * Scale] {
    LoadedTheme = wl_cursor_theme_load(Name.empty() ? nullptr : Name.c_str(), Pixels, Shm);
    const std::uint64_t One = 1;
    [[maybe_unused]] const ssize_t Written = write(CursorReady, &One, sizeof One);
  });
  AddEventSource(CursorSource);
}

TEventSource::TWant TWlConnection::TCursorSource::Wanted() { return {Owner.CursorReady, POLLIN}; }

void TWlConnection::CursorLoaded() {
  std::uint64_t Count = 0;
  // The read resets the eventfd, which is used again for the next load. A wakeup with nothing to
  // read, or with no loader, is ignored.
  if (read(CursorReady, &Count, sizeof Count) != sizeof Count || !CursorLoader.joinable()) return;
  // The join comes before LoadedTheme is touched, and makes the thread joinable no more, which
  // lets LoadCursorTheme start again.
  CursorLoader.join();
  RemoveEventSource(CursorSource);
  if (CursorTheme) wl_cursor_theme_destroy(CursorTheme);
  CursorTheme = std::exchange(LoadedTheme, nullptr);
  // Set even when the theme came back null, so that a failed load is not tried again for the same
  // scale.
  CursorThemeScale = LoadingScale;
  if (!WantedShape.empty() && PointerWindow) {
    // Without this SetCursor could take the shape for already shown and return early.
    CursorShape.clear();
    SetCursor(WantedShape.c_str(), WantedScale);
  }
}

void TWlConnection::SetCursor(const char* Shape, int Scale) {
  if (!Pointer || (CursorShape == Shape && CursorScale == Scale)) return;
  // Noted before anything can return below, so that CursorLoaded can finish the job when the theme
  // is not there yet.
  WantedShape = Shape;
  WantedScale = Scale;
  if (CursorThemeScale != Scale) LoadCursorTheme(Scale);
  if (!CursorTheme || CursorThemeScale != Scale) return;
  wl_cursor* Cursor = wl_cursor_theme_get_cursor(CursorTheme, Shape);
  if (!Cursor) Cursor = wl_cursor_theme_get_cursor(CursorTheme, "left_ptr");
  if (!Cursor || Cursor->image_count == 0) return;
  // The first image stands for the whole cursor; animated ones do not move.
  wl_cursor_image* Image = Cursor->images[0];
  wl_buffer* Buffer = wl_cursor_image_get_buffer(Image);
  if (!Buffer) return;
  if (!CursorSurface) CursorSurface = wl_compositor_create_surface(Compositor);
  // A theme without that size gives another; a buffer must divide by its scale.
  const int BufferScale = Image->width % static_cast<unsigned>(Scale) || Image->height % static_cast<unsigned>(Scale) ? 1 : Scale;
  wl_surface_attach(CursorSurface, Buffer, 0, 0);
  wl_surface_set_buffer_scale(CursorSurface, BufferScale);
  wl_surface_damage_buffer(CursorSurface, 0, 0, static_cast<std::int32_t>(Image->width),
                           static_cast<std::int32_t>(Image->height));
  wl_surface_commit(CursorSurface);
  // The hotspot is in surface units, so it is divided by the scale really used: pixel 8 at scale 2
  // is 4.
  wl_pointer_set_cursor(Pointer, EnterSerial, CursorSurface, static_cast<std::int32_t>(Image->hotspot_x) / BufferScale,
                        static_cast<std::int32_t>(Image->hotspot_y) / BufferScale);
  CursorShape = Shape;
  CursorScale = Scale;
}

// ---- the keyboard -------------------------------------------------------------

void TWlConnection::KeyboardKeymap(std::uint32_t Format, int Fd, std::uint32_t Size) {
  if (Format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    // The descriptor came with the event and is ours, so it would leak if it were not closed on
    // this path.
    close(Fd);
    return;
  }
  Keys.Load(Fd, Size);
}

void TWlConnection::KeyboardEnter(wl_surface* Surface) {
  KeyboardWindow = Find(Surface);
  if (KeyboardWindow) KeyboardWindow->Input({TInputKind::FocusGained});
}

void TWlConnection::KeyboardLeave(wl_surface*) {
  // Stopped first, so that no repeat follows the loss of focus.
  StopRepeat();
  if (KeyboardWindow) KeyboardWindow->Input({TInputKind::FocusLost});
  KeyboardWindow = nullptr;
}

void TWlConnection::KeyboardKey(std::uint32_t Key, std::uint32_t State, std::uint32_t Time) {
  if (!KeyboardWindow) return;
  const bool Pressed = State == WL_KEYBOARD_KEY_STATE_PRESSED;
  // A key the readers take reaches neither the window nor StartRepeat. Its release still has to
  // end a repeat begun before they took it, or the key would repeat for ever.
  if (Readers && Readers->OfferKey(Keys.ReaderKey(Key, Pressed, Time))) {
    if (!Pressed && Key == RepeatKey) StopRepeat();
    return;
  }
  TInputEvent Event{Pressed ? TInputKind::KeyDown : TInputKind::KeyUp};
  Event.Key = Keys.KeyOf(Key);
  KeyboardWindow->Input(Event);
  // The newest key takes over the repeat, and releasing an older one leaves it running. With A
  // held and then B, B repeats; letting go of A changes nothing.
  if (Pressed)
    StartRepeat(Key);
  else if (Key == RepeatKey)
    StopRepeat();
}

void TWlConnection::KeyboardModifiers(std::uint32_t Depressed, std::uint32_t Latched, std::uint32_t Locked,
                                      std::uint32_t Group) {
  Keys.Modifiers(Depressed, Latched, Locked, Group);
}

void TWlConnection::KeyboardRepeatInfo(std::int32_t Rate, std::int32_t Delay) {
  // Zero turns repeating off; beyond a thousand a second it would flood the loop.
  RepeatRate = std::clamp(Rate, 0, 1000);
  RepeatDelay = std::clamp(Delay, 0, 60000);
}

// The compositor only says when a key goes down and up; a held key's repeats
// are ours to make, at the rate and after the delay it names.
void TWlConnection::StartRepeat(std::uint32_t Key) {
  // Also for a key that does not repeat: pressing one ends the repeat of the key before.
  StopRepeat();
  if (RepeatTimer < 0 || RepeatRate <= 0 || !Keys.Repeats(Key)) return;
  RepeatKey = Key;
  itimerspec Spec{};
  // In nanoseconds: 25 a second gives 40000000, and a delay of 600 ms gives 600000000. A delay of
  // 0 is raised to 1 ms, since a zero it_value would disarm the timer.
  const long Interval = 1000000000L / RepeatRate, Delay = std::max(1L, static_cast<long>(RepeatDelay)) * 1000000L;
  // Split because tv_nsec must stay below a second: at rate 1 the interval is 1 s and 0 ns.
  Spec.it_interval = {Interval / 1000000000L, Interval % 1000000000L};
  Spec.it_value = {Delay / 1000000000L, Delay % 1000000000L};
  timerfd_settime(RepeatTimer, 0, &Spec, nullptr);
}

void TWlConnection::StopRepeat() {
  RepeatKey = 0;
  if (RepeatTimer < 0) return;
  // An all-zero setting disarms the timer.
  itimerspec Off{};
  timerfd_settime(RepeatTimer, 0, &Off, nullptr);
}

TEventSource::TWant TWlConnection::TRepeatSource::Wanted() { return {Owner.RepeatTimer, POLLIN}; }

void TWlConnection::RepeatDue() {
  std::uint64_t Count = 0;
  // The count of missed expirations is read and dropped: after a stall of several intervals the
  // window gets one press, not a burst. The read fails when the timer was reset meanwhile, and
  // then nothing is sent.
  if (read(RepeatTimer, &Count, sizeof Count) != sizeof Count || !RepeatKey || !KeyboardWindow) return;
  KeyboardWindow->Input({TInputKind::KeyDown, 0, 0, Keys.KeyOf(RepeatKey)});
}
