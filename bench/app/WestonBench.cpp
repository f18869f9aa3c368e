// The program native on Wayland against the same program through XWayland,
// in one weston: start-up to first frame and click to figure, in alternating
// pairs. Weston runs on its X11 backend inside a private Xvfb with XWayland on;
// the harness watches weston's output window through the X server (DAMAGE,
// then XGetImage) and presses with XTest, so both programs are seen and
// driven the same way, through the compositor.
// Usage: weston_bench [--pairs N] PROGRAM

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Graphics.h"
#include "PlotFigure.h"
#include "Xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

constexpr int OutputWidth = 640, OutputHeight = 480;

volatile pid_t XvfbPid = 0, WestonPid = 0, ProgramPid = 0;
std::string Scratch;

void StopChildren() {
  for (volatile pid_t* Pid : {&ProgramPid, &WestonPid, &XvfbPid})
    if (*Pid > 0) {
      // Its group where it has one of its own (Xvfb has not).
      if (kill(-*Pid, SIGKILL) != 0) kill(*Pid, SIGKILL);
      waitpid(*Pid, nullptr, 0);
      *Pid = 0;
    }
}

void OnSignal(int) {
  StopChildren();
  _exit(130);
}

[[noreturn]] void Fail(const std::string& Message) {
  std::fprintf(stderr, "weston_bench: %s\n", Message.c_str());
  StopChildren();
  if (!Scratch.empty()) std::filesystem::remove_all(Scratch);
  std::exit(1);
}

int OnXError(Display*, XErrorEvent*) { return 0; }

// A child in a group of its own, with the environment changed by Env (an
// empty value removes the variable), its output in Log.
pid_t Spawn(const std::vector<std::string>& Argv, const std::vector<std::pair<std::string, std::string>>& Env,
            const std::string& Log) {
  const pid_t Pid = fork();
  if (Pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const auto& [Name, Value] : Env) Value.empty() ? unsetenv(Name.c_str()) : setenv(Name.c_str(), Value.c_str(), 1);
    if (FILE* Out = std::fopen(Log.c_str(), "w")) {
      dup2(fileno(Out), 1);
      dup2(fileno(Out), 2);
    }
    std::vector<char*> Args;
    for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    execvp(Args[0], Args.data());
    _exit(127);
  }
  setpgid(Pid, Pid);
  return Pid;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  const std::size_t N = V.size();
  return N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

// The figure's writes, in order.
class TWrites : public TCanvas {
public:
  struct TWrite {
    int X, Y;
    std::uint32_t Rgb;
  };
  std::vector<TWrite> All;

protected:
  void SetPixel(int X, int Y, TColor Color) override {
    const std::uint32_t Bgr = ColorToRGB(Color);
    All.push_back({X, Y, ((Bgr & 0xFF) << 16) | (Bgr & 0xFF00) | ((Bgr >> 16) & 0xFF)});
  }
  TColor GetPixel(int, int) override { return clBtnFace; }
};

// Weston's output as an X window on the private Xvfb, watched for changes.
class TOutput {
public:
  explicit TOutput(const std::string& DisplayName) {
    Dpy = XOpenDisplay(DisplayName.c_str());
    if (!Dpy) Fail("cannot open the private display " + DisplayName);
    int Error;
    if (!XDamageQueryExtension(Dpy, &DamageEvent, &Error)) Fail("the X server has no DAMAGE");
    Root = DefaultRootWindow(Dpy);
    Damage = XDamageCreate(Dpy, Root, XDamageReportNonEmpty);
    XSync(Dpy, False);
  }

  // Waits for the output to change, at most Limit; false when it did not.
  bool Changed(std::chrono::milliseconds Limit) {
    const auto End = Clock::now() + Limit;
    while (Clock::now() < End) {
      while (XPending(Dpy)) {
        XEvent E;
        XNextEvent(Dpy, &E);
        if (E.type == DamageEvent + XDamageNotify) {
          XDamageSubtract(Dpy, Damage, None, None);
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  }

  std::vector<std::uint32_t> Grab(int X, int Y, int W, int H) {
    std::vector<std::uint32_t> Rgb(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    XImage* I = XGetImage(Dpy, Root, X, Y, static_cast<unsigned>(W), static_cast<unsigned>(H), AllPlanes, ZPixmap);
    if (!I) return Rgb;
    // Xvfb's 24-bit screen comes as 32-bit words in our own byte order.
    for (int Row = 0; Row < H; ++Row)
      for (int Col = 0; Col < W; ++Col)
        Rgb[static_cast<std::size_t>(Row * W + Col)] =
            I->bits_per_pixel == 32
                ? reinterpret_cast<const std::uint32_t*>(I->data + static_cast<std::ptrdiff_t>(Row) * I->bytes_per_line)[Col] & 0xFFFFFF
                : static_cast<std::uint32_t>(XGetPixel(I, Col, Row) & 0xFFFFFF);
    XDestroyImage(I);
    return Rgb;
  }

  // The drawn button's top edge, a light run of its width ending in a dark
  // corner, with a caption below it: where the client area's (8, 8) is.
  std::optional<std::pair<int, int>> FindButton() {
    const auto Rgb = Grab(0, 0, OutputWidth, OutputHeight);
    auto At = [&](int X, int Y) { return Rgb[static_cast<std::size_t>(Y * OutputWidth + X)]; };
    for (int Y = 0; Y + 25 < OutputHeight; ++Y)
      for (int X = 0; X + 75 < OutputWidth; ++X) {
        if (At(X, Y) != 0xFFFFFF) continue;
        int Run = 0;
        while (X + Run < OutputWidth && At(X + Run, Y) == 0xFFFFFF) ++Run;
        if (Run == 74 && At(X + 74, Y) == 0x696969) {
          int Ink = 0;
          for (int TY = Y + 5; TY < Y + 20; ++TY)
            for (int TX = X + 5; TX < X + 70; ++TX) Ink += (At(TX, TY) & 0xFF) < 0x60;
          if (Ink >= 40) return std::make_pair(X, Y);
        }
        X += Run;
      }
    return std::nullopt;
  }

  void Press(int X, int Y) {
    XTestFakeMotionEvent(Dpy, -1, X, Y, CurrentTime);
    XTestFakeButtonEvent(Dpy, 1, True, CurrentTime);
    XFlush(Dpy);
  }
  void Release() {
    XTestFakeButtonEvent(Dpy, 1, False, CurrentTime);
    XFlush(Dpy);
  }
  void Move(int X, int Y) {
    XTestFakeMotionEvent(Dpy, -1, X, Y, CurrentTime);
    XSync(Dpy, False);
  }

  Display* Dpy;
  Window Root;
  int DamageEvent;
  ::Damage Damage;
};

struct TRun {
  double StartMs, ClickMs;
};

// One start of the program and one press of its button, the program stopped
// after. Early, the press comes as soon as the first frame is seen, as a
// user's who clicks the moment the window shows; else after the start has
// settled.
std::optional<TRun> RunOnce(TOutput& Out, const std::string& Program,
                            const std::vector<std::pair<std::string, std::string>>& Env, const TWrites& Figure,
                            bool Early = false) {
  Out.Move(OutputWidth - 1, OutputHeight - 1);
  while (Out.Changed(std::chrono::milliseconds(30))) {
  }
  const auto Start = Clock::now();
  ProgramPid = Spawn({Program}, Env, Scratch + "/program.log");
  std::optional<std::pair<int, int>> Button;
  while (!Button && Clock::now() - Start < std::chrono::seconds(10))
    if (Out.Changed(std::chrono::milliseconds(50))) Button = Out.FindButton();
  TRun Run{Ms(Clock::now() - Start), 0};
  if (!Button) {
    std::fprintf(stderr, "weston_bench: no window with its button came\n");
    return std::nullopt;
  }

  // The last write that shows in any client area of this size: both programs
  // write it in the same place at the same point of the plot.
  const int ClientX = Button->first - 8, ClientY = Button->second - 8;
  TWrites::TWrite Last{};
  for (const auto& W : Figure.All)
    if (W.X < 400 && W.Y < 300 && ClientX + W.X < OutputWidth && ClientY + W.Y < OutputHeight) Last = W;
  if (!Early) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    while (Out.Changed(std::chrono::milliseconds(30))) {
    }
  }
  const auto Pressed = Clock::now();
  Out.Press(Button->first + 37, Button->second + 12);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  Out.Release();
  bool Shown = false;
  while (!Shown && Clock::now() - Pressed < std::chrono::seconds(5))
    if (Out.Changed(std::chrono::milliseconds(50))) Shown = Out.Grab(ClientX + Last.X, ClientY + Last.Y, 1, 1)[0] == Last.Rgb;
  Run.ClickMs = Ms(Clock::now() - Pressed);

  kill(-ProgramPid, SIGKILL);
  waitpid(ProgramPid, nullptr, 0);
  ProgramPid = 0;
  // Gone from the output too, before the next run looks for its button.
  const auto Killed = Clock::now();
  while (Out.FindButton() && Clock::now() - Killed < std::chrono::seconds(5)) Out.Changed(std::chrono::milliseconds(50));
  if (!Shown) {
    std::fprintf(stderr, "weston_bench: the press plotted nothing at (%d, %d)\n", Last.X, Last.Y);
    return std::nullopt;
  }
  return Run;
}

}  // namespace

int main(int Argc, char** Argv) {
  int Pairs = 21;
  std::string Program;
  for (int I = 1; I < Argc; ++I) {
    const std::string A = Argv[I];
    if (A == "--pairs" && I + 1 < Argc)
      Pairs = std::max(1, std::atoi(Argv[++I]));
    else
      Program = A;
  }
  if (Program.empty()) Fail("usage: weston_bench [--pairs N] PROGRAM");
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  XSetErrorHandler(OnXError);

  char Template[] = "/tmp/weston-bench-XXXXXX";
  if (!mkdtemp(Template)) Fail("cannot make a scratch folder");
  Scratch = Template;
  const std::string Runtime = Scratch + "/runtime";
  mkdir(Runtime.c_str(), 0700);
  std::ofstream(Scratch + "/weston.ini") << "[core]\nidle-time=0\n[shell]\nbackground-color=0xff204060\n"
                                             "panel-position=none\nlocking=false\nanimation=none\n"
                                             "close-animation=none\nstartup-animation=none\nfocus-animation=none\n"
                                             "[input-method]\npath=/bin/true\n";

  std::string DisplayName;
  XvfbPid = StartXvfb({}, DisplayName);
  if (XvfbPid < 0) Fail("Xvfb did not start");
  const std::string Socket = "weston-bench-" + std::to_string(getpid());
  WestonPid = Spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--socket=" + Socket,
                     "--config=" + Scratch + "/weston.ini", "--width=" + std::to_string(OutputWidth),
                     "--height=" + std::to_string(OutputHeight), "--idle-time=0"},
                    {{"DISPLAY", DisplayName}, {"XDG_RUNTIME_DIR", Runtime}, {"WAYLAND_DISPLAY", ""}},
                    Scratch + "/weston.log");
  // XWayland's display, as weston names it once it listens.
  std::string XwaylandDisplay;
  const auto Deadline = Clock::now() + std::chrono::seconds(10);
  while (XwaylandDisplay.empty() && Clock::now() < Deadline) {
    std::ifstream Log(Scratch + "/weston.log");
    for (std::string Line; std::getline(Log, Line);)
      if (auto At = Line.find("xserver listening on display "); At != std::string::npos)
        XwaylandDisplay = Line.substr(At + 29);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (XwaylandDisplay.empty()) Fail("weston did not start XWayland");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its shell paints the background

  TOutput Out(DisplayName);
  Out.Move(1279, 1023);  // weston takes the pointer where it enters its window
  TWrites Figure;
  PlotFigure(Figure);

  const std::vector<std::pair<std::string, std::string>> Native{
      {"WAYLAND_DISPLAY", Socket}, {"XDG_RUNTIME_DIR", Runtime}, {"DISPLAY", ""}, {"VCL_WINDOW_SYSTEM", ""}};
  const std::vector<std::pair<std::string, std::string>> ThroughX{{"DISPLAY", XwaylandDisplay},
                                                                  {"XDG_RUNTIME_DIR", Runtime},
                                                                  {"WAYLAND_DISPLAY", ""},
                                                                  {"VCL_WINDOW_SYSTEM", "x11"}};
  // A warm-up of each, unrecorded: XWayland starts with its first client.
  for (const auto* Env : {&Native, &ThroughX})
    if (!RunOnce(Out, Program, *Env, Figure)) Fail("the program did not show or did not plot: see " + Scratch);

  std::vector<double> StartN, StartX, StartRatio, ClickN, ClickX, ClickRatio, EarlyN, EarlyX, EarlyRatio;
  for (int Pair = 0; Pair < Pairs; ++Pair) {
    // Which goes first alternates, so that neither always meets a warmer compositor.
    std::optional<TRun> N, X, EN, EX;
    if (Pair % 2 == 0) {
      N = RunOnce(Out, Program, Native, Figure);
      X = RunOnce(Out, Program, ThroughX, Figure);
      EN = RunOnce(Out, Program, Native, Figure, true);
      EX = RunOnce(Out, Program, ThroughX, Figure, true);
    } else {
      X = RunOnce(Out, Program, ThroughX, Figure);
      N = RunOnce(Out, Program, Native, Figure);
      EX = RunOnce(Out, Program, ThroughX, Figure, true);
      EN = RunOnce(Out, Program, Native, Figure, true);
    }
    if (!N || !X || !EN || !EX) Fail("a run did not show or did not plot: see " + Scratch);
    StartN.push_back(N->StartMs), StartX.push_back(X->StartMs), StartRatio.push_back(N->StartMs / X->StartMs);
    ClickN.push_back(N->ClickMs), ClickX.push_back(X->ClickMs), ClickRatio.push_back(N->ClickMs / X->ClickMs);
    EarlyN.push_back(EN->ClickMs), EarlyX.push_back(EX->ClickMs), EarlyRatio.push_back(EN->ClickMs / EX->ClickMs);
  }
  // What a press at the first frame costs beyond a settled one, native:
  // whatever of the start's late work it meets, and the compositor's frame.
  const double EarlyLate = Median(EarlyN) - Median(ClickN);

  std::printf("%-40s %9s %9s %7s %9s\n", "", "native", "XWayland", "ratio", "goal");
  std::printf("%-40s %6.1f ms %6.1f ms %6.2fx %9s\n", "start-up to first frame, under weston", Median(StartN),
              Median(StartX), Median(StartRatio), "<= 0.7x");
  std::printf("%-40s %6.2f ms %6.2f ms %6.2fx %9s\n", "click to figure, under weston", Median(ClickN), Median(ClickX),
              Median(ClickRatio), "<= 1.0x");
  std::printf("%-40s %6.2f ms %6.2f ms %6.2fx %9s\n", "click at first frame to figure", Median(EarlyN),
              Median(EarlyX), Median(EarlyRatio), "<= 1.0x");
  std::printf("%-40s %6.2f ms %19s %9s\n", "  native, beyond a settled click", EarlyLate, "", "<= 16.7 ms");
  std::printf("Medians of %d pairs, each a start and a press of native and XWayland in turn, then a start\n"
              "pressed as soon as its first frame shows; a ratio is the median of the pairs' ratios; one\n"
              "frame at 60 Hz is 16.7 ms. weston 10, pixman, on its X11 backend in Xvfb, output %dx%d at scale 1.\n",
              Pairs, OutputWidth, OutputHeight);
  StopChildren();
  std::filesystem::remove_all(Scratch);
  return 0;
}
