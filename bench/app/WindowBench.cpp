// Times a program against its floor on a private Xvfb with no window manager,
// watching only through the X server:
//   start-up: from fork until the window "Form1" shows its captioned button,
//             with the peak resident memory at that moment; pairs run alternately;
//   click:    from the release of an XTest press on the button until the
//             client area holds the figure; clicks also run in pairs.
// Each --wm adds a start-up row under that window manager (fluxbox, openbox),
// on an Xvfb of its own.
// --startup-only prints the start-up and memory rows alone, labelled with
// --label, under the columns --columns names; --env gives both programs a
// variable; --settle N reads the peak memory N ms after the first frame too,
// for work a program does just after it (the accessibility bus's, say).
// Usage: window_bench [--pairs N] [--clicks N] [--dpi N] [--wm NAME]... [--startup-only]
//                     [--label TEXT] [--columns A,B] [--env NAME=VALUE]... [--settle MS] PROGRAM FLOOR

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PlotFigure.h"
#include "Xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

// What a signal must stop; the children also die with us by PR_SET_PDEATHSIG.
volatile pid_t XvfbPid = 0, WmPid = 0, ProgramPids[2] = {0, 0};

// What every program started gets in its environment, from --env.
std::vector<std::string> ProgramEnvironment;
// How long after the first frame the peak memory is read again, from --settle.
int SettleMs = 0;

// Async-signal-safe: also used from the signal handler.
void StopChildren() {
  for (volatile pid_t& Pid : ProgramPids)
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
      Pid = 0;
    }
  if (WmPid > 0) {
    // With whatever it started; fluxbox may not heed SIGTERM.
    kill(-WmPid, SIGKILL);
    waitpid(WmPid, nullptr, 0);
    WmPid = 0;
  }
  if (XvfbPid > 0) {
    kill(XvfbPid, SIGTERM);
    waitpid(XvfbPid, nullptr, 0);
    XvfbPid = 0;
  }
}

void OnSignal(int) {
  StopChildren();
  _exit(130);
}

[[noreturn]] void Fail(const std::string& Message) {
  std::fprintf(stderr, "window_bench: %s\n", Message.c_str());
  StopChildren();
  std::exit(1);
}

int OnXError(Display*, XErrorEvent*) { return 0; }  // windows vanish under us; checks catch real faults

// Starts Xvfb on a display number it picks itself; returns ":N".
std::string StartXvfb(const std::string& Dpi) {
  std::string DisplayName;
  XvfbPid = ::StartXvfb(Dpi.empty() ? std::vector<std::string>{} : std::vector<std::string>{"-dpi", Dpi}, DisplayName);
  if (XvfbPid < 0) Fail("Xvfb did not start");
  return DisplayName;
}

// Starts a window manager with its settings in Home and returns once it has
// taken the screen and named its check window.
void StartWindowManager(const std::string& Name, const std::string& DisplayName, const std::string& Home) {
  pid_t Pid = fork();
  if (Pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    setenv("DISPLAY", DisplayName.c_str(), 1);
    for (const char* Var : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) setenv(Var, Home.c_str(), 1);
    // fluxbox would set a wallpaper through a helper that, failing here, puts
    // up a window of its own: the root stays as it is.
    std::filesystem::create_directories(Home + "/.fluxbox");
    std::ofstream(Home + "/.fluxbox/overlay") << "background: none\n";
    if (Name == "openbox")
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    else
      execlp(Name.c_str(), Name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(Pid, Pid);
  WmPid = Pid;
  Display* Dpy = XOpenDisplay(DisplayName.c_str());
  if (!Dpy) Fail("cannot open " + DisplayName);
  Window Root = DefaultRootWindow(Dpy);
  Atom Check = XInternAtom(Dpy, "_NET_SUPPORTING_WM_CHECK", False);
  const auto Deadline = Clock::now() + std::chrono::seconds(20);
  for (;;) {
    XWindowAttributes A;
    Atom Type;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    bool Managed = XGetWindowAttributes(Dpy, Root, &A) && (A.all_event_masks & SubstructureRedirectMask) &&
                   XGetWindowProperty(Dpy, Root, Check, 0, 1, False, AnyPropertyType, &Type, &Format, &Count, &After,
                                      &Data) == Success &&
                   Data && Format == 32 && Count == 1;
    if (Data) XFree(Data);
    if (Managed) break;
    if (waitpid(Pid, nullptr, WNOHANG) == Pid) {
      WmPid = 0;
      Fail(Name + " ended before it managed the screen");
    }
    if (Clock::now() >= Deadline) Fail(Name + " did not manage the screen within 20 s");
    usleep(10000);
  }
  // It may name itself before it takes requests, and drop those that come
  // earlier: ask to map a window until one shows.
  Window Probe = XCreateSimpleWindow(Dpy, Root, 0, 0, 10, 10, 0, 0, 0);
  for (;;) {
    XMapWindow(Dpy, Probe);
    XSync(Dpy, False);
    usleep(10000);
    XWindowAttributes A;
    if (XGetWindowAttributes(Dpy, Probe, &A) && A.map_state == IsViewable) break;
    if (Clock::now() >= Deadline) Fail(Name + " did not map a window within 20 s");
  }
  XDestroyWindow(Dpy, Probe);
  XCloseDisplay(Dpy);
}

pid_t Launch(const std::string& Path, const std::string& DisplayName) {
  pid_t Pid = fork();
  if (Pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("DISPLAY", DisplayName.c_str(), 1);
    for (const std::string& Var : ProgramEnvironment) putenv(const_cast<char*>(Var.c_str()));
    execl(Path.c_str(), Path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (volatile pid_t& Slot : ProgramPids)
    if (Slot == 0) {
      Slot = Pid;
      break;
    }
  return Pid;
}

long PeakKiB(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind("VmHWM:", 0) == 0) return std::atol(Line.c_str() + 6);
  return 0;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  std::size_t N = V.size();
  return N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

struct TWatcher {
  Display* Dpy;
  Window Root;
  int DamageEvent = 0;

  explicit TWatcher(const std::string& DisplayName) : Dpy(XOpenDisplay(DisplayName.c_str())) {
    if (!Dpy) Fail("cannot open " + DisplayName);
    XSetErrorHandler(OnXError);
    Root = DefaultRootWindow(Dpy);
    int Error, Major, Opcode;
    if (!XDamageQueryExtension(Dpy, &DamageEvent, &Error)) Fail("the server has no DAMAGE extension");
    if (!XQueryExtension(Dpy, "XTEST", &Opcode, &Major, &Error)) Fail("the server has no XTEST extension");
    XSelectInput(Dpy, Root, SubstructureNotifyMask);
    XSync(Dpy, False);
  }
  ~TWatcher() { XCloseDisplay(Dpy); }

  // The next event, or false when the deadline passes first.
  bool Next(XEvent& E, Clock::time_point Deadline) {
    while (!XPending(Dpy)) {
      auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
      if (Left <= 0) return false;
      pollfd Fd{ConnectionNumber(Dpy), POLLIN, 0};
      poll(&Fd, 1, static_cast<int>(Left) + 1);
    }
    XNextEvent(Dpy, &E);
    return true;
  }

  bool IsDamage(const XEvent& E) const { return E.type == DamageEvent + XDamageNotify; }

  // Window W if it is "Form1" with its button, or such a window just inside W
  // (a frame that a window manager mapped with the form already in it).
  bool FindForm(Window W, Window& Form, Window& Button, int Depth = 0) {
    char* Name = nullptr;
    bool IsForm = XFetchName(Dpy, W, &Name) && Name && std::strcmp(Name, "Form1") == 0;
    if (Name) XFree(Name);
    Window RootReturn, Parent, *Children = nullptr;
    unsigned Count = 0;
    bool Found = false;
    if (XQueryTree(Dpy, W, &RootReturn, &Parent, &Children, &Count) && Count > 0) {
      if (IsForm) {
        Form = W;
        Button = Children[0];
        Found = true;
      }
      for (unsigned I = 0; I < Count && !Found && Depth < 2; ++I) Found = FindForm(Children[I], Form, Button, Depth + 1);
    }
    if (Children) XFree(Children);
    return Found;
  }

  // The child of the root that holds W: a window manager's frame, or W itself.
  Window TopLevel(Window W) {
    for (int Depth = 0; Depth < 8; ++Depth) {
      Window RootReturn, Parent = None, *Children = nullptr;
      unsigned Count = 0;
      if (!XQueryTree(Dpy, W, &RootReturn, &Parent, &Children, &Count)) return W;
      if (Children) XFree(Children);
      if (Parent == Root || Parent == None) return W;
      W = Parent;
    }
    return W;
  }

  // Caption text: pixels well darker than the bevel's darkest grey, inside the bevel.
  bool ShowsText(Window Button) {
    XWindowAttributes A;
    if (!XGetWindowAttributes(Dpy, Button, &A) || A.map_state != IsViewable || A.width < 8 || A.height < 8)
      return false;
    XImage* Image = XGetImage(Dpy, Button, 2, 2, static_cast<unsigned>(A.width - 4), static_cast<unsigned>(A.height - 4),
                              AllPlanes, ZPixmap);
    if (!Image) return false;
    bool Dark = false;
    for (int Y = 0; Y < Image->height && !Dark; ++Y)
      for (int X = 0; X < Image->width && !Dark; ++X) {
        unsigned long P = XGetPixel(Image, X, Y);
        Dark = (P >> 16 & 0xFF) < 0x50 && (P >> 8 & 0xFF) < 0x50 && (P & 0xFF) < 0x50;
      }
    XDestroyImage(Image);
    return Dark;
  }
};

struct TStarted {
  pid_t Pid = 0;
  double Ms = 0;
  long PeakKiB = 0;
  long SettledKiB = 0;  // SettleMs after the first frame
  Window Form = 0, Button = 0;
};

// Starts Path and waits until its "Form1" shows the captioned button.
TStarted StartAndWait(TWatcher& W, const std::string& Path, const std::string& DisplayName) {
  TStarted S;
  Damage ButtonDamage = 0;
  const auto Start = Clock::now();
  S.Pid = Launch(Path, DisplayName);
  const auto Deadline = Start + std::chrono::seconds(20);
  XEvent E;
  for (;;) {
    if (!W.Next(E, std::min(Deadline, Clock::now() + std::chrono::milliseconds(100)))) {
      int ExitStatus;
      if (waitpid(S.Pid, &ExitStatus, WNOHANG) == S.Pid) {
        for (volatile pid_t& Slot : ProgramPids)
          if (Slot == S.Pid) Slot = 0;
        Fail(Path + " ended before its window showed, " +
             (WIFEXITED(ExitStatus) ? "exit code " + std::to_string(WEXITSTATUS(ExitStatus))
                                : "signal " + std::to_string(WTERMSIG(ExitStatus))));
      }
      if (Clock::now() >= Deadline) Fail(Path + ": no window \"Form1\" with a captioned button within 20 s");
      continue;
    }
    bool Look = false;
    // A window manager maps the form inside its frame: each new top-level
    // window is watched for what is mapped inside it.
    if (E.type == CreateNotify && E.xcreatewindow.parent == W.Root)
      XSelectInput(W.Dpy, E.xcreatewindow.window, SubstructureNotifyMask);
    if (E.type == MapNotify && !S.Form) {
      if (W.FindForm(E.xmap.window, S.Form, S.Button)) {
        ButtonDamage = XDamageCreate(W.Dpy, S.Button, XDamageReportNonEmpty);
        Look = true;
      }
    } else if (W.IsDamage(E) && ButtonDamage) {
      XDamageSubtract(W.Dpy, ButtonDamage, None, None);
      Look = true;
    }
    if (Look && W.ShowsText(S.Button)) {
      S.Ms = Ms(Clock::now() - Start);
      S.PeakKiB = PeakKiB(S.Pid);
      break;
    }
  }
  XDamageDestroy(W.Dpy, ButtonDamage);
  XSync(W.Dpy, False);
  if (SettleMs > 0) {
    usleep(static_cast<useconds_t>(SettleMs) * 1000);
    S.SettledKiB = PeakKiB(S.Pid);
  }
  return S;
}

void Stop(TWatcher& W, TStarted& S) {
  // Its end, also from inside a frame.
  XSelectInput(W.Dpy, S.Form, StructureNotifyMask);
  const Window Frame = W.TopLevel(S.Form);
  XSync(W.Dpy, False);
  kill(S.Pid, SIGTERM);
  waitpid(S.Pid, nullptr, 0);
  for (volatile pid_t& Slot : ProgramPids)
    if (Slot == S.Pid) Slot = 0;
  // Let the server finish with the old window before the next start, and the
  // window manager with its frame: the next program's windows get the same
  // numbers, and a window manager still letting go of the old client would
  // take the new program's button for it and move it to the root.
  XEvent E;
  const auto Deadline = Clock::now() + std::chrono::seconds(5);
  bool FormGone = false, FrameGone = Frame == S.Form;
  while (!(FormGone && FrameGone) && W.Next(E, Deadline))
    if (E.type == DestroyNotify) {
      FormGone = FormGone || E.xdestroywindow.window == S.Form;
      FrameGone = FrameGone || E.xdestroywindow.window == Frame;
    }
  XSync(W.Dpy, False);
  while (XPending(W.Dpy)) XNextEvent(W.Dpy, &E);
}

unsigned long XPixel(TColor Color) {
  std::uint32_t Bgr = ColorToRGB(Color);
  return (Bgr & 0xFF) << 16 | (Bgr & 0xFF00) | (Bgr >> 16 & 0xFF);
}

// Keeps the figure's writes in order.
class TRecorder : public TCanvas {
public:
  struct TWrite {
    int X, Y;
    TColor Color;
  };
  std::vector<TWrite> Writes;

protected:
  void SetPixel(int X, int Y, TColor Color) override { Writes.push_back({X, Y, Color}); }
  TColor GetPixel(int, int) override { return clBlack; }
};

struct TRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool Contains(int PX, int PY) const { return PX >= X && PY >= Y && PX < X + W && PY < Y + H; }
};

// The client area as it must look after a click, as X pixels.
struct TExpected {
  TRect Client, Figure;  // Figure: the smallest rectangle holding every figure pixel that shows
  std::vector<unsigned long> Pixels;
  // The last write to a pixel no other write touches: once the server shows
  // it, the writes before it are in too, since one client's requests run in order.
  int LastX = -1, LastY = -1;
  unsigned long LastPixel = 0;

  explicit TExpected(std::pair<int, int> Size)
      : Client{0, 0, Size.first, Size.second},
        Pixels(static_cast<std::size_t>(Size.first * Size.second), XPixel(clBtnFace)) {
    const int Width = Size.first, Height = Size.second;
    TRecorder R;
    PlotFigure(R);
    int X0 = Width, Y0 = Height, X1 = -1, Y1 = -1;
    for (const auto& W : R.Writes) {
      if (!Client.Contains(W.X, W.Y)) continue;
      Pixels[static_cast<std::size_t>(W.Y * Width + W.X)] = XPixel(W.Color);
      X0 = std::min(X0, W.X), Y0 = std::min(Y0, W.Y), X1 = std::max(X1, W.X), Y1 = std::max(Y1, W.Y);
    }
    if (X1 < 0) Fail("the figure has no pixel inside the client area");
    Figure = {X0, Y0, X1 - X0 + 1, Y1 - Y0 + 1};
    for (auto It = R.Writes.rbegin(); It != R.Writes.rend() && LastX < 0; ++It)
      if (Client.Contains(It->X, It->Y) &&
          std::count_if(R.Writes.begin(), R.Writes.end(), [&](const auto& W) { return W.X == It->X && W.Y == It->Y; }) == 1)
        LastX = It->X, LastY = It->Y, LastPixel = XPixel(It->Color);
  }
  unsigned long At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y * Client.W + X)]; }
};

// Differences between the window's pixels in Area and the expected ones, leaving out Skip.
long Mismatches(Display* Dpy, Window Form, const TExpected& Expected, TRect Area, TRect Skip,
                std::string* First = nullptr) {
  XImage* Image = XGetImage(Dpy, Form, Area.X, Area.Y, static_cast<unsigned>(Area.W), static_cast<unsigned>(Area.H),
                            AllPlanes, ZPixmap);
  if (!Image) return -1;
  long Count = 0;
  for (int Y = 0; Y < Area.H; ++Y)
    for (int X = 0; X < Area.W; ++X) {
      int FX = Area.X + X, FY = Area.Y + Y;
      if (Skip.Contains(FX, FY)) continue;
      unsigned long Got = XGetPixel(Image, X, Y) & 0xFFFFFF, Want = Expected.At(FX, FY);
      if (Got != Want && Count++ == 0 && First) {
        char Text[80];
        std::snprintf(Text, sizeof Text, "(%d, %d) is %06lX, not %06lX", FX, FY, Got, Want);
        *First = Text;
      }
    }
  XDestroyImage(Image);
  return Count;
}

bool ShowsLastWrite(Display* Dpy, Window Form, const TExpected& Expected) {
  XImage* Image = XGetImage(Dpy, Form, Expected.LastX, Expected.LastY, 1, 1, AllPlanes, ZPixmap);
  if (!Image) return false;
  bool Shown = (XGetPixel(Image, 0, 0) & 0xFFFFFF) == Expected.LastPixel;
  XDestroyImage(Image);
  return Shown;
}

// A started program's window made ready for clicks.
struct TClickTarget {
  std::string Path;
  TStarted S;
  TRect ButtonRect;
  TExpected Expected;
  int RootX = 0, RootY = 0;  // the button's centre
  Damage FormDamage = 0;

  TClickTarget(TWatcher& W, std::string APath, TStarted AS, int MoveToX)
      : Path(std::move(APath)), S(AS), Expected(Size(W.Dpy, S.Form)) {
    Display* Dpy = W.Dpy;
    if (Expected.LastX < 0) Fail("every visible figure pixel is written more than once");
    if (MoveToX >= 0) {
      XWindowAttributes A;
      XGetWindowAttributes(Dpy, S.Form, &A);
      XMoveWindow(Dpy, S.Form, MoveToX, A.y);
    }
    XWindowAttributes ButtonA;
    XGetWindowAttributes(Dpy, S.Button, &ButtonA);
    ButtonRect = {ButtonA.x, ButtonA.y, ButtonA.width, ButtonA.height};
    Window Child;
    XTranslateCoordinates(Dpy, S.Button, W.Root, ButtonA.width / 2, ButtonA.height / 2, &RootX, &RootY, &Child);
    FormDamage = XDamageCreate(Dpy, S.Form, XDamageReportNonEmpty);
    XSync(Dpy, False);
  }

  static std::pair<int, int> Size(Display* Dpy, Window Form) {
    XWindowAttributes A;
    XGetWindowAttributes(Dpy, Form, &A);
    return {A.width, A.height};
  }
};

// Milliseconds from the release of an XTest press on the button until the
// figure is in the client area.
double ClickOnce(TWatcher& W, TClickTarget& T) {
  Display* Dpy = W.Dpy;
  XTestFakeMotionEvent(Dpy, DefaultScreen(Dpy), T.RootX, T.RootY, CurrentTime);
  XClearArea(Dpy, T.S.Form, 0, 0, 0, 0, False);
  XSync(Dpy, False);
  if (Mismatches(Dpy, T.S.Form, T.Expected, T.Expected.Figure, T.ButtonRect) == 0)
    Fail("clearing left the figure on screen");
  // The button acts on release, and a hand holds it down far longer than the
  // program takes to show it pressed: press, hold 2 ms, and time the release.
  XTestFakeButtonEvent(Dpy, 1, True, CurrentTime);
  XSync(Dpy, False);
  usleep(2000);
  XDamageSubtract(Dpy, T.FormDamage, None, None);
  XSync(Dpy, False);
  XEvent E;
  while (XPending(Dpy)) XNextEvent(Dpy, &E);

  const auto Start = Clock::now();
  XTestFakeButtonEvent(Dpy, 1, False, CurrentTime);
  XFlush(Dpy);
  const auto Deadline = Start + std::chrono::seconds(5);
  // Timing stops when the last write shows; the whole rectangle is then
  // compared outside the timing, and a mismatch means waiting on.
  double Elapsed = 0;
  for (;;) {
    if (!W.Next(E, Deadline)) {
      std::string First;
      long Wrong = Mismatches(Dpy, T.S.Form, T.Expected, T.Expected.Client, T.ButtonRect, &First);
      Fail(T.Path + ": 5 s after a click " + std::to_string(Wrong) + " pixels of the client area differ from the figure; " +
           First);
    }
    if (!W.IsDamage(E) || reinterpret_cast<XDamageNotifyEvent&>(E).damage != T.FormDamage) continue;
    XDamageSubtract(Dpy, T.FormDamage, None, None);
    if (!ShowsLastWrite(Dpy, T.S.Form, T.Expected)) continue;
    Elapsed = Ms(Clock::now() - Start);
    if (Mismatches(Dpy, T.S.Form, T.Expected, T.Expected.Figure, T.ButtonRect) == 0) break;
  }
  std::string First;
  if (long Wrong = Mismatches(Dpy, T.S.Form, T.Expected, T.Expected.Client, T.ButtonRect, &First))
    Fail(T.Path + ": after a click " + std::to_string(Wrong) + " pixels of the client area differ from the figure; " +
         First);
  return Elapsed;
}

struct TStartUps {
  std::vector<double> ProgramMs, FloorMs, TimeRatio, ProgramKiB, FloorKiB, MemoryRatio;
  std::vector<double> ProgramSettledKiB, FloorSettledKiB, SettledRatio;
};

// Pairs of starts, program and floor back to back, after one pair that is not
// counted: it warms the caches of disk and fonts.
TStartUps StartUpPairs(TWatcher& W, const std::string& Program, const std::string& Floor,
                       const std::string& DisplayName, int Pairs) {
  TStartUps R;
  for (int I = -1; I < Pairs; ++I) {
    TStarted P, F;
    // Alternate which goes first, so neither always finds the other's leftovers.
    if (I % 2 == 0) {
      P = StartAndWait(W, Program, DisplayName), Stop(W, P);
      F = StartAndWait(W, Floor, DisplayName), Stop(W, F);
    } else {
      F = StartAndWait(W, Floor, DisplayName), Stop(W, F);
      P = StartAndWait(W, Program, DisplayName), Stop(W, P);
    }
    if (I < 0) continue;
    R.ProgramMs.push_back(P.Ms), R.FloorMs.push_back(F.Ms), R.TimeRatio.push_back(P.Ms / F.Ms);
    R.ProgramKiB.push_back(static_cast<double>(P.PeakKiB)), R.FloorKiB.push_back(static_cast<double>(F.PeakKiB));
    R.MemoryRatio.push_back(static_cast<double>(P.PeakKiB) / static_cast<double>(F.PeakKiB));
    R.ProgramSettledKiB.push_back(static_cast<double>(P.SettledKiB));
    R.FloorSettledKiB.push_back(static_cast<double>(F.SettledKiB));
    if (F.SettledKiB) R.SettledRatio.push_back(static_cast<double>(P.SettledKiB) / static_cast<double>(F.SettledKiB));
  }
  return R;
}

class TNoCanvas : public TCanvas {
protected:
  void SetPixel(int, int, TColor) override {}
  TColor GetPixel(int, int) override { return clBlack; }
};

// The figure's own arithmetic per click, without any drawing.
double FigureMs() {
  TNoCanvas Canvas;
  std::vector<double> Runs;
  for (int I = 0; I < 201; ++I) {
    const auto Start = Clock::now();
    PlotFigure(Canvas);
    Runs.push_back(Ms(Clock::now() - Start));
  }
  return Median(Runs);
}

}  // namespace

int main(int Argc, char** Argv) {
  int Pairs = 31, Clicks = 100;
  std::string Dpi;  // Xvfb's own default (100) unless given
  std::vector<std::string> Programs, WindowManagers;
  bool StartUpOnly = false;
  std::string Label, Columns = "parabola,floor", StartUpGoal = "1.3x";
  for (int I = 1; I < Argc; ++I) {
    std::string Arg = Argv[I];
    if (Arg == "--pairs" && I + 1 < Argc)
      Pairs = std::atoi(Argv[++I]);
    else if (Arg == "--clicks" && I + 1 < Argc)
      Clicks = std::atoi(Argv[++I]);
    else if (Arg == "--dpi" && I + 1 < Argc)
      Dpi = Argv[++I];
    else if (Arg == "--wm" && I + 1 < Argc)
      WindowManagers.push_back(Argv[++I]);
    else if (Arg == "--startup-only")
      StartUpOnly = true;
    else if (Arg == "--label" && I + 1 < Argc)
      Label = Argv[++I];
    else if (Arg == "--columns" && I + 1 < Argc)
      Columns = Argv[++I];
    else if (Arg == "--goal" && I + 1 < Argc)
      StartUpGoal = Argv[++I];
    else if (Arg == "--env" && I + 1 < Argc)
      ProgramEnvironment.push_back(Argv[++I]);
    else if (Arg == "--settle" && I + 1 < Argc)
      SettleMs = std::atoi(Argv[++I]);
    else
      Programs.push_back(Arg);
  }
  if (Programs.size() != 2 || Pairs < 1 || Clicks < 1) {
    std::fprintf(stderr,
                 "usage: window_bench [--pairs N] [--clicks N] [--dpi N] [--wm NAME]... [--startup-only] [--label TEXT]\n"
                 "                    [--columns A,B] [--goal G] [--env NAME=VALUE]... [--settle MS] PROGRAM FLOOR\n");
    return 2;
  }
  const std::string& Program = Programs[0];
  const std::string& Floor = Programs[1];

  struct sigaction Action{};
  Action.sa_handler = OnSignal;
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
  sigaction(SIGHUP, &Action, nullptr);

  std::string DisplayName = StartXvfb(Dpi);
  {
    auto Watcher = std::make_unique<TWatcher>(DisplayName);
    TWatcher& W = *Watcher;

    TStartUps Bare = StartUpPairs(W, Program, Floor, DisplayName, Pairs);
    if (StartUpOnly) {
      const std::size_t Comma = Columns.find(',');
      auto Row = [&](const std::string& What, double P, double F, const char* Unit, double Ratio) {
        std::printf("%-46s %8.1f %-3s %8.1f %-3s %6.2fx   <= %s\n", What.c_str(), P, Unit, F, Unit, Ratio,
                    StartUpGoal.c_str());
      };
      std::printf("%-46s %12s %12s %7s %9s\n", "", Columns.substr(0, Comma).c_str(),
                  Comma == std::string::npos ? "" : Columns.substr(Comma + 1).c_str(), "ratio", "goal");
      Row("start-up to first frame" + Label, Median(Bare.ProgramMs), Median(Bare.FloorMs), "ms", Median(Bare.TimeRatio));
      Row("peak memory at first frame" + Label, Median(Bare.ProgramKiB) / 1024, Median(Bare.FloorKiB) / 1024, "MiB",
          Median(Bare.MemoryRatio));
      if (SettleMs > 0)
        Row("peak memory " + std::to_string(SettleMs) + " ms later" + Label, Median(Bare.ProgramSettledKiB) / 1024,
            Median(Bare.FloorSettledKiB) / 1024, "MiB", Median(Bare.SettledRatio));
      std::fflush(stdout);
      Watcher.reset();
      StopChildren();
      return 0;
    }

    // Both windows up side by side (the floor's moved right of the program's),
    // clicked in turn: a pair's ratio sees the same machine state.
    std::vector<double> ProgramClicks, FloorClicks, ClickRatio;
    {
      TClickTarget P(W, Program, StartAndWait(W, Program, DisplayName), -1);
      TClickTarget F(W, Floor, StartAndWait(W, Floor, DisplayName), 720);
      const int Warmup = 3;
      for (int I = -Warmup; I < Clicks; ++I) {
        double PMs, FMs;
        if (I % 2 == 0)
          PMs = ClickOnce(W, P), FMs = ClickOnce(W, F);
        else
          FMs = ClickOnce(W, F), PMs = ClickOnce(W, P);
        if (I < 0) continue;
        ProgramClicks.push_back(PMs), FloorClicks.push_back(FMs), ClickRatio.push_back(PMs / FMs);
      }
      Stop(W, F.S);
      Stop(W, P.S);
    }
    const double Figure = FigureMs();

    auto Row = [](const char* What, double P, double F, const char* Unit, int Digits, double Ratio, const char* Goal) {
      std::printf("%-32s %8.*f %-3s %8.*f %-3s %6.2fx   <= %s\n", What, Digits, P, Unit, Digits, F, Unit, Ratio, Goal);
    };
    std::printf("%-32s %12s %12s %7s %9s\n", "", "parabola", "floor", "ratio", "goal");
    Row("start-up to first frame", Median(Bare.ProgramMs), Median(Bare.FloorMs), "ms", 1, Median(Bare.TimeRatio),
        "1.3x");
    Row("peak memory at first frame", Median(Bare.ProgramKiB) / 1024, Median(Bare.FloorKiB) / 1024, "MiB", 1,
        Median(Bare.MemoryRatio), "1.3x");
    Row("click to figure", Median(ProgramClicks), Median(FloorClicks), "ms", 3, Median(ClickRatio), "1.2x");
    std::printf("%-32s %8.3f ms  %8.3f ms    (%.0f%% of the program's click)\n", "  of it, the figure's arithmetic",
                Figure, Figure, 100 * Figure / Median(ProgramClicks));
    std::fflush(stdout);
    // Each window manager on a screen of its own, as a user's desktop has one.
    for (const std::string& Wm : WindowManagers) {
      Watcher.reset();
      StopChildren();
      DisplayName = StartXvfb(Dpi);
      Watcher = std::make_unique<TWatcher>(DisplayName);
      char Home[] = "/tmp/window-bench-XXXXXX";
      if (!mkdtemp(Home)) Fail("mkdtemp");
      StartWindowManager(Wm, DisplayName, Home);
      TStartUps Framed = StartUpPairs(*Watcher, Program, Floor, DisplayName, Pairs);
      const std::string What = "start-up under " + Wm;
      Row(What.c_str(), Median(Framed.ProgramMs), Median(Framed.FloorMs), "ms", 1, Median(Framed.TimeRatio), "1.3x");
      std::fflush(stdout);
      std::error_code Ignored;
      std::filesystem::remove_all(Home, Ignored);
    }
    std::printf("Medians of %d start-up pairs and %d click pairs, each pair run back to back in turn;\n"
                "a ratio is the median of the pairs' ratios. Xvfb %s, no window manager unless named.\n",
                Pairs, Clicks, Dpi.empty() ? "at its default 100 dpi" : ("at " + Dpi + " dpi").c_str());
  }
  StopChildren();
  return 0;
}
