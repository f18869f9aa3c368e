#pragma once
// A private X server for one on-screen test, optionally with openbox on it, the
// programs started on it, and what a test needs to look at the screen and act
// on it as a user would (real pointer and key events through XTest).
//
// Everything started here runs in its own process group and is stopped with it
// when its owner goes, so a failing test leaves nothing behind.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

// Generous: a sanitized build on a busy two-core machine may be slow, and a
// wait only lasts this long when the test is about to fail anyway.
constexpr std::chrono::milliseconds WaitLimit = 15s;

// Polls Condition every Interval until it holds or Limit has passed; returns
// whether it held.
bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Limit = WaitLimit,
               std::chrono::milliseconds Interval = 20ms);

// A file's whole contents; empty where it cannot be read.
std::string ReadFile(const std::string& Path);

// A scratch folder, removed with everything in it.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// Environment changes for a child: each (name, value) set, or removed when
// the value is empty.
using TEnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A child process in a process group of its own, with stdout and stderr in
// files. Its group is killed when the object goes, unless it has been reaped.
class TProcess {
public:
  // Environment: this process's own without any Wayland compositor, changed
  // by Env. Descriptors without close-on-exec are passed on. Runs in WorkDir
  // when one is given.
  TProcess(const std::vector<std::string>& Argv, const TEnvChanges& Env, const std::string& LogStem,
           const std::string& WorkDir = {});
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // The exit code, or 128 + the signal that ended it; empty if still running after Limit.
  std::optional<int> WaitForExit(std::chrono::milliseconds Limit = WaitLimit,
                                 std::chrono::milliseconds Interval = 20ms);
  bool Running();
  // SIGTERM to the group, then SIGKILL if it lingers.
  void Stop();
  std::string Stdout() const;
  std::string Stderr() const;

private:
  pid_t FPid = -1;
  std::optional<int> ExitCode;
  std::string OutPath, ErrPath;
};

// The command line that starts one of the programs under test: Argv itself, or
// Argv behind the wrapper that SCREEN_PROGRAM_WRAPPER names (the memory
// checker's run of the suite).
std::vector<std::string> ProgramCommand(const std::vector<std::string>& Argv);
bool ProgramsWrapped();

// Starts Xvfb with its own display number, plus Extra arguments, and returns
// once it takes connections; DisplayName gets its name (":N").
std::unique_ptr<TProcess> StartXvfb(const std::vector<std::string>& Extra, const std::string& LogStem,
                                    std::string& DisplayName);

// A socket listening on this machine's loopback at the port of a free TCP
// display, 6000 + N with N from First on, close-on-exec: a server of a
// test's own. Name gets the display's name ("127.0.0.1:N"); -1 and an empty
// Name when no port is free.
int ListenAsDisplay(int First, std::string& Name);

// Bare: no window manager at all. KWin runs with its Breeze decoration.
enum class TWindowManager { Bare, Openbox, Fluxbox, KWin };
std::string ToString(TWindowManager Wm);

struct TRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Contains(int PX, int PY) const { return PX >= X && PY >= Y && PX < X + W && PY < Y + H; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
std::string ToString(const TRect& R);

// Pixels as the screen holds them: 0xRRGGBB.
struct TImage {
  int W = 0, H = 0;
  std::vector<std::uint32_t> Rgb;
  std::uint32_t At(int X, int Y) const {
    return Rgb[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(X)];
  }
  std::uint32_t& At(int X, int Y) {
    return Rgb[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(X)];
  }
};

// The part of Image that is not Background, cut to its bounding box: text as
// drawn, wherever it landed.
TImage Ink(const TImage& Image, std::uint32_t Background);

// Where Actual and Expected differ outside Skip: empty when nowhere, else the
// count and the first few places.
std::string Differences(const TImage& Actual, const TImage& Expected, const TRect& Skip = {});

// A window manager that cannot start here, so that a test can skip with the
// reason rather than fail.
struct TWindowManagerMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One Xvfb with its own display number, optionally a window manager on it, and
// a test connection to it.
class TScreen {
public:
  // XvfbExtra: more of Xvfb's arguments, such as another depth or visual class.
  // Throws TWindowManagerMissing when the window manager's program is not installed.
  explicit TScreen(TWindowManager Wm, const std::vector<std::string>& XvfbExtra = {});
  ~TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  const TWindowManager Wm;
  const std::string& DisplayName() const { return FDisplayName; }
  Display* Dpy() const { return FDpy; }
  int Width() const;
  int Height() const;

  // Starts a program on this display, through ProgramCommand when it is one of
  // the programs under test.
  std::unique_ptr<TProcess> Start(const std::vector<std::string>& Argv, const TEnvChanges& Env = {},
                                  const std::string& WorkDir = {});
  std::unique_ptr<TProcess> StartHelper(const std::vector<std::string>& Argv);

  // Kills the X server with Signal and returns once it is gone. The test's
  // connection closes first: nothing may use the screen afterwards.
  void KillServer(int Signal);

  // The viewable client window whose WM_NAME is Name (through the window
  // manager's frames); 0 when there is none.
  Window FindWindow(const std::string& Name);
  Window WaitForWindow(const std::string& Name);

  // Properties of a client window.
  std::string Name(Window W);
  std::string Utf8Property(Window W, const char* Property);
  std::vector<long> CardinalProperty(Window W, const char* Property);
  std::vector<std::string> AtomProperty(Window W, const char* Property);
  std::pair<std::string, std::string> Class(Window W);
  Window TransientFor(Window W);
  // WM_STATE's state (1 normal, 3 iconic), or -1 when the window manager set none.
  long WmState(Window W);
  bool Viewable(Window W);
  Window Focus();
  std::vector<Window> Children(Window W);

  // The window's inside, in root coordinates.
  TRect ClientRect(Window W);
  // Left, right, top, bottom as the window manager states them; zeros without one.
  std::vector<long> FrameExtents(Window W);
  // The window with its frame, in root coordinates.
  TRect OuterRect(Window W);

  // Colours as the screen shows them, through its colour map where it has one.
  TImage Capture(const TRect& R);

  // Real input through XTest, at root coordinates.
  void MovePointer(int X, int Y);
  void Click(int X, int Y);
  void PressButtonAt(int X, int Y);
  void ReleaseButtonAt(int X, int Y);
  void KeyDown(unsigned long Sym);
  void KeyUp(unsigned long Sym);
  void Key(unsigned long Sym);

  // Window-manager actions, the way a user would ask for them: with openbox by
  // its messages, without one by acting on the window directly.
  void GiveFocus(Window W);
  void Iconify(Window W);
  void Restore(Window W);
  void Resize(Window W, int ClientWidth, int ClientHeight);
  void SendDeleteWindow(Window W);

private:
  void StartOpenbox();
  void StartWindowManager(const std::vector<std::string>& Argv, const TEnvChanges& Env);
  // Whether a window manager has taken the screen and named its check window.
  bool Managed();
  Atom A(const char* Name);

  TTempDir Temp;
  std::unique_ptr<TProcess> Xvfb, WindowManager;
  std::string FDisplayName;
  Display* FDpy = nullptr;
};

// The figure as the program must leave it on a client area of the given size,
// with the background everywhere else; without the figure when Plotted is false.
TImage ExpectedClient(int Width, int Height, bool Plotted);

// TColor to the screen's 0xRRGGBB.
std::uint32_t ScreenRgb(std::int32_t Color);
