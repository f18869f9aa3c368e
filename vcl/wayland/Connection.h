#pragma once
// The connection to the Wayland compositor, private to the layer: its globals,
// the seat's pointer, keyboard and touch, the cursor, and the queue that turns what
// the compositor says into work done outside libwayland's callbacks.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EventSources.h"
#include "FreeTypeFont.h"
#include "Keyboard.h"
#include "Libraries.h"

class TWlSurfaceWindow;

class TWlConnection {
public:
  // Throws Exception when no compositor answers. Title heads the line printed
  // should the connection be lost.
  explicit TWlConnection(const std::string& Title);
  ~TWlConnection();
  TWlConnection(const TWlConnection&) = delete;
  TWlConnection& operator=(const TWlConnection&) = delete;

  wl_display* Display = nullptr;
  wl_registry* Registry = nullptr;
  wl_compositor* Compositor = nullptr;
  wl_shm* Shm = nullptr;
  xdg_wm_base* WmBase = nullptr;
  zxdg_decoration_manager_v1* Decorations = nullptr;  // null: every window draws its own frame
  wp_viewporter* Viewporter = nullptr;
  wp_fractional_scale_manager_v1* FractionalScale = nullptr;
  wl_seat* Seat = nullptr;
  wl_pointer* Pointer = nullptr;
  wl_keyboard* Keyboard = nullptr;
  wl_touch* Touch = nullptr;

  std::string Title;
  TFreeTypeFonts Fonts;
  // Keys are offered to the screen readers first, once the window system has
  // started them; null before and after.
  TScreenReaders* Readers = nullptr;
  // The largest integer scale of the outputs, for the cursor theme.
  int OutputScale() const;
  // The scale a new window starts at, before the compositor says which
  // outputs it is on: the smallest, which is every output's where all agree.
  int StartScale() const;
  int ScaleOf(wl_output* Output) const;

  // Our windows, by surface, for the seat's events.
  void Register(wl_surface* Surface, TWlSurfaceWindow* Window);
  void Unregister(wl_surface* Surface);
  TWlSurfaceWindow* Find(wl_surface* Surface) const;

  // Work for the layer, done by Run outside libwayland's callbacks, so that a
  // handler's exception never unwinds through them. Window names the window
  // the work is for; it is skipped when that window is gone by then.
  void Post(TWlSurfaceWindow* Window, std::function<void()> Work);
  // Runs one piece of posted work, reading from the compositor until there is one.
  void RunOne();
  // Reads and dispatches until Done holds (a window's first configure, say).
  void DispatchUntil(const std::function<bool()>& Done);
  void Flush();
  // The first window is configured and on the screen: the start's deadline is over.
  void Shown();
  // What cannot be recovered from (no buffer or font at the compositor's
  // size or scale, the compositor gone): one line on standard error and exit 1.
  [[noreturn]] void Fatal(const std::string& Reason);
  // Every window's changes reach the compositor.
  void PresentAll();

  // Sets the pointer's shape over one of our surfaces ("default", "n-resize", ...).
  void SetCursor(const char* Shape, int Scale);

  // Listeners' entry points.
  void Global(std::uint32_t Name, const char* Interface, std::uint32_t Version);
  void GlobalRemove(std::uint32_t Name);
  void SeatCapabilities(std::uint32_t Caps);
  void PointerEnter(std::uint32_t Serial, wl_surface* Surface, wl_fixed_t X, wl_fixed_t Y);
  void PointerLeave(wl_surface* Surface);
  void PointerMotion(wl_fixed_t X, wl_fixed_t Y);
  void PointerButton(std::uint32_t Serial, std::uint32_t Time, std::uint32_t Button, std::uint32_t State);
  void TouchDown(std::uint32_t Serial, std::uint32_t Time, wl_surface* Surface, std::int32_t Id, wl_fixed_t X,
                 wl_fixed_t Y);
  void TouchUp(std::int32_t Id);
  void TouchMotion(std::int32_t Id, wl_fixed_t X, wl_fixed_t Y);
  void TouchCancel();
  void KeyboardKeymap(std::uint32_t Format, int Fd, std::uint32_t Size);
  void KeyboardEnter(wl_surface* Surface);
  void KeyboardLeave(wl_surface* Surface);
  void KeyboardKey(std::uint32_t Key, std::uint32_t State, std::uint32_t Time);
  void KeyboardModifiers(std::uint32_t Depressed, std::uint32_t Latched, std::uint32_t Locked, std::uint32_t Group);
  void KeyboardRepeatInfo(std::int32_t Rate, std::int32_t Delay);

private:
  struct TOutput {
    TWlConnection* Owner;
    wl_output* Output;
    std::uint32_t Name;
    int Scale = 1;
    int PendingScale = 1;  // applied by the output's done, which ends a change
  };
  // An output's scale changed, or the output is gone (Removed): the windows on it follow.
  void OutputChanged(TOutput& Output, bool Removed);
  struct TPosted {
    std::uint64_t Window;
    std::function<void()> Work;
  };
  bool ReadAndDispatch(int Timeout);
  // Before the connection is up, throws Exception with the reason; after, the
  // compositor is gone or ended the connection: one line and exit 1.
  [[noreturn]] void Fail();
  void Close();
  void ReleasePointer();
  void ReleaseKeyboard();
  void ReleaseTouch();
  // Reads the cursor theme for the scale on a thread of its own, so that no
  // configure or input waits for it; CursorLoaded takes it on the loop.
  void LoadCursorTheme(int Scale);
  void CursorLoaded();
  void StartRepeat(std::uint32_t Key);
  void StopRepeat();
  void RepeatDue();

  std::vector<std::unique_ptr<TOutput>> Outputs;
  bool Established = false;
  std::map<wl_surface*, TWlSurfaceWindow*> Windows;
  // Posted work names its window by a number never reused, not by its address.
  std::map<TWlSurfaceWindow*, std::uint64_t> Ids;
  std::uint64_t LastId = 0;
  std::deque<TPosted> Queue;

  // The pointer: over which window, where (in surface units), on which surface.
  TWlSurfaceWindow* PointerWindow = nullptr;
  double PointerX = 0, PointerY = 0;
  std::uint32_t EnterSerial = 0;
  wl_cursor_theme* CursorTheme = nullptr;
  int CursorThemeScale = 0;  // the scale last loaded for, even where none could be
  std::thread CursorLoader;
  wl_cursor_theme* LoadedTheme = nullptr;  // the loader's, until CursorLoaded
  int LoadingScale = 0;
  int CursorReady = -1;  // an eventfd the loader signals
  class TCursorSource : public TEventSource {
  public:
    explicit TCursorSource(TWlConnection& AOwner) : Owner(AOwner) {}
    TWant Wanted() override;
    void Dispatch() override { Owner.CursorLoaded(); }

  private:
    TWlConnection& Owner;
  };
  TCursorSource CursorSource{*this};
  // The shape asked for while the theme was loading, set once it is there.
  std::string WantedShape;
  int WantedScale = 0;
  wl_surface* CursorSurface = nullptr;
  std::string CursorShape;
  int CursorScale = 0;

  // The touch point that acts as the pointer, from its down to its up or the
  // compositor's cancel; every other finger is ignored meanwhile. Its window
  // is null once that window is gone, the point still held.
  bool Touching = false;
  std::int32_t TouchId = 0;
  TWlSurfaceWindow* TouchWindow = nullptr;

  // The keyboard, its focus and the key being repeated by us.
  TKeyboardMap Keys;
  TWlSurfaceWindow* KeyboardWindow = nullptr;
  int RepeatTimer = -1;
  std::uint32_t RepeatKey = 0;
  std::int32_t RepeatRate = 25, RepeatDelay = 600;

  // The key repeat's timer, waited on together with the loop's other sources.
  class TRepeatSource : public TEventSource {
  public:
    explicit TRepeatSource(TWlConnection& AOwner) : Owner(AOwner) {}
    TWant Wanted() override;
    void Dispatch() override { Owner.RepeatDue(); }

  private:
    TWlConnection& Owner;
  };
  TRepeatSource Repeat{*this};
  bool RepeatWaited = false;  // Repeat is among the loop's sources

  // From the connection's start until the first window shows: a compositor
  // that answers round trips but never configures it ends the program.
  class TStartDeadline : public TEventSource {
  public:
    explicit TStartDeadline(TWlConnection& AOwner) : Owner(AOwner) {}
    TWant Wanted() override { return {-1, 0, Deadline}; }
    void Dispatch() override;
    std::uint64_t Deadline = UINT64_MAX;

  private:
    TWlConnection& Owner;
  };
  TStartDeadline StartDeadline{*this};
  bool StartWaited = false;  // StartDeadline is among the loop's sources
  // A wait ended with another connection's work (a reader's press, say).
  bool SourceWorked = false;
};

// The largest scale believed, an output's integer one or a fractional one in
// 120ths, as 480 dpi is on X: the form no longer fits beyond. A compositor's
// larger scale is taken as this one.
constexpr int MaxOutputScale = 5;
