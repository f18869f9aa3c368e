// Times the Windows program against its Win32 floor under Wine, on a private
// Xvfb with no window manager and a Wine prefix of its own in a temporary
// folder, watching only through the X server:
//   start-up: from fork of "wine PROGRAM" until the window "Form1" shows its
//             button with the caption drawn; program and floor run in pairs,
//             in turn first.
// Usage: wine_bench [--pairs N] PROGRAM.exe FLOOR.exe

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
#include <string>
#include <thread>
#include <vector>

#include "Xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

std::string Prefix, Dir;
volatile pid_t XvfbPid = 0, ProgramPid = 0;

void RunWait(const std::vector<std::string>& Argv, bool WithDisplay, const std::string& Display = "");

void StopAll() {
  if (ProgramPid > 0) {
    kill(-ProgramPid, SIGKILL);
    waitpid(ProgramPid, nullptr, 0);
    ProgramPid = 0;
  }
  if (!Prefix.empty()) {
    RunWait({"wineserver", "-k"}, false);
    RunWait({"wineserver", "-w"}, false);
  }
  if (XvfbPid > 0) {
    kill(XvfbPid, SIGTERM);
    waitpid(XvfbPid, nullptr, 0);
    XvfbPid = 0;
  }
  if (!Dir.empty()) {
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
    Dir.clear();
  }
}

[[noreturn]] void Fail(const std::string& Message) {
  std::fprintf(stderr, "wine_bench: %s\n", Message.c_str());
  StopAll();
  std::exit(1);
}

void OnSignal(int) {
  if (ProgramPid > 0) kill(-ProgramPid, SIGKILL);
  if (XvfbPid > 0) kill(XvfbPid, SIGTERM);
  _exit(130);
}

int OnXError(Display*, XErrorEvent*) { return 0; }

// Starts Argv in a process group of its own with Wine's settings, quiet.
pid_t Spawn(const std::vector<std::string>& Argv, bool WithDisplay, const std::string& Display) {
  pid_t Pid = fork();
  if (Pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    setenv("WINEPREFIX", Prefix.c_str(), 1);
    // Debian's wineserver makes a wine-XXXXXX folder in TMPDIR and leaves it
    // behind: in ours, it goes with the rest.
    setenv("TMPDIR", (Dir + "/tmp").c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=d", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);  // none started on demand, to outlive us
    if (WithDisplay)
      setenv("DISPLAY", Display.c_str(), 1);
    else
      unsetenv("DISPLAY");
    std::vector<char*> Args;
    for (const std::string& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    execvp(Args[0], Args.data());
    _exit(127);
  }
  if (Pid < 0) Fail("fork");
  setpgid(Pid, Pid);
  return Pid;
}

void RunWait(const std::vector<std::string>& Argv, bool WithDisplay, const std::string& Display) {
  pid_t Pid = Spawn(Argv, WithDisplay, Display);
  waitpid(Pid, nullptr, 0);
}

std::string StartXvfb() {
  std::string DisplayName;
  XvfbPid = ::StartXvfb({"-dpi", "96"}, DisplayName);
  if (XvfbPid < 0) Fail("Xvfb did not start");
  return DisplayName;
}

Window FindForm(Display* Dpy) {
  Window Root, Parent, *Kids = nullptr;
  unsigned Count = 0;
  Window Found = 0;
  if (XQueryTree(Dpy, DefaultRootWindow(Dpy), &Root, &Parent, &Kids, &Count) && Kids) {
    for (unsigned I = 0; I < Count && !Found; ++I) {
      char* Name = nullptr;
      XWindowAttributes A;
      if (XFetchName(Dpy, Kids[I], &Name) && Name && std::strcmp(Name, "Form1") == 0 &&
          XGetWindowAttributes(Dpy, Kids[I], &A) && A.map_state == IsViewable)
        Found = Kids[I];
      if (Name) XFree(Name);
    }
    XFree(Kids);
  }
  return Found;
}

// The caption is drawn: dark pixels inside the button's stored place.
bool CaptionDrawn(Display* Dpy, Window Form) {
  XImage* Image = XGetImage(Dpy, Form, 12, 12, 67, 17, AllPlanes, ZPixmap);
  if (!Image) return false;
  int Dark = 0;
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 67; ++X) {
      unsigned long P = XGetPixel(Image, X, Y);
      if (((P >> 16) & 0xFF) < 0x60 && ((P >> 8) & 0xFF) < 0x60 && (P & 0xFF) < 0x60) ++Dark;
    }
  XDestroyImage(Image);
  return Dark > 20;
}

double StartUp(Display* Dpy, const std::string& DisplayName, const std::string& Exe) {
  const auto Start = Clock::now();
  ProgramPid = Spawn({"wine", Exe}, true, DisplayName);
  const auto Deadline = Start + std::chrono::seconds(30);
  Window Form = 0;
  for (;;) {
    if (Clock::now() > Deadline) Fail(Exe + ": no \"Form1\" with a captioned button within 30 s");
    if (!Form) Form = FindForm(Dpy);
    if (Form && CaptionDrawn(Dpy, Form)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double Result = Ms(Clock::now() - Start);
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = Form;
  E.xclient.message_type = XInternAtom(Dpy, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = static_cast<long>(XInternAtom(Dpy, "WM_DELETE_WINDOW", False));
  XSendEvent(Dpy, Form, False, NoEventMask, &E);
  XSync(Dpy, False);
  int Code = 0;
  waitpid(ProgramPid, &Code, 0);
  ProgramPid = 0;
  if (!WIFEXITED(Code) || WEXITSTATUS(Code) != 0) Fail(Exe + " did not exit with 0");
  // Its window gone from the server before the next run looks for one.
  while (FindForm(Dpy)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Result;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int Pairs = 21;
  std::vector<std::string> Files;
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--pairs") == 0 && I + 1 < argc)
      Pairs = std::atoi(argv[++I]);
    else
      Files.emplace_back(argv[I]);
  }
  if (Files.size() != 2 || Pairs < 1) {
    std::fprintf(stderr, "usage: wine_bench [--pairs N] PROGRAM.exe FLOOR.exe\n");
    return 2;
  }
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  std::string Template = (std::filesystem::temp_directory_path() / "parabola-wine-bench-XXXXXX").string();
  if (!mkdtemp(Template.data())) Fail("mkdtemp");
  Dir = Template;
  Prefix = Dir + "/prefix";
  std::filesystem::create_directory(Dir + "/tmp");
  RunWait({"wine", "wineboot", "--init"}, false);
  RunWait({"wineserver", "-w"}, false);
  const std::string DisplayName = StartXvfb();
  XSetErrorHandler(OnXError);
  Display* Dpy = XOpenDisplay(DisplayName.c_str());
  if (!Dpy) Fail("cannot open " + DisplayName);
  // A server that stays up between runs, as on a desktop where Wine already runs.
  RunWait({"wineserver", "-p"}, false);
  StartUp(Dpy, DisplayName, Files[0]);  // warm both: the first start fills caches
  StartUp(Dpy, DisplayName, Files[1]);

  std::vector<double> Program, Floor, Ratios;
  for (int I = 0; I < Pairs; ++I) {
    double P, F;
    if (I % 2) {
      F = StartUp(Dpy, DisplayName, Files[1]);
      P = StartUp(Dpy, DisplayName, Files[0]);
    } else {
      P = StartUp(Dpy, DisplayName, Files[0]);
      F = StartUp(Dpy, DisplayName, Files[1]);
    }
    Program.push_back(P);
    Floor.push_back(F);
    Ratios.push_back(P / F);
  }
  XCloseDisplay(Dpy);
  StopAll();

  std::printf("%-36s %12s %12s %7s %9s\n", "", "parabola.exe", "floor", "ratio", "goal");
  std::printf("%-36s %9.1f ms %9.1f ms %6.2fx %9s\n", "start-up to first frame, under Wine", Median(Program),
              Median(Floor), Median(Ratios), "<= 1.3x");
  std::printf("Medians of %d start-up pairs, each pair run back to back in turn; a ratio is the median of the\n"
              "pairs' ratios. A warm prefix and a running wineserver; Xvfb at 96 dpi, no window manager.\n",
              Pairs);
  return 0;
}
