// What a key costs while a screen reader listens: the program offers each key
// to the accessibility registry, which asks the reader's keystroke listener
// (here one in this process that consumes nothing) before the window may act.
// Two copies of the program side by side, one with the bridge off
// (NO_AT_BRIDGE=1); Return pressed in each in turn, timed from the XTest press
// until the figure's axis shows. Runs on the display and session bus it is
// given, with the accessibility bus up and a reader on (bench/accessibility.sh
// sets them up); everything it starts is stopped by its id.
// Usage: reader_key_bench [--keys N] PROGRAM

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atspi/atspi.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

[[noreturn]] void Fail(const std::string& Why) {
  std::fprintf(stderr, "reader_key_bench: %s\n", Why.c_str());
  std::exit(1);
}

int KeysHeard = 0;

gboolean OnKey(AtspiDeviceEvent*, void*) {
  ++KeysHeard;
  return FALSE;
}

void Pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Waits, serving the listener, until Done or 5 s have passed.
template <typename F>
void WaitFor(F Done, const char* What) {
  const auto Deadline = Clock::now() + std::chrono::seconds(5);
  while (!Done()) {
    if (Clock::now() > Deadline) Fail(std::string("5 s and still no ") + What);
    Pump();
  }
}

pid_t Start(const char* Program, bool Bridge) {
  const pid_t Pid = fork();
  if (Pid < 0) Fail("fork");
  if (Pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!Bridge) setenv("NO_AT_BRIDGE", "1", 1);
    execl(Program, Program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return Pid;
}

// The top-level window "Form1" of that process, or none yet.
Window FormOf(Display* Dpy, pid_t Pid) {
  Window Root, Parent, *Children = nullptr;
  unsigned Count = 0;
  Window Found = 0;
  const Atom PidAtom = XInternAtom(Dpy, "_NET_WM_PID", False);
  if (!XQueryTree(Dpy, DefaultRootWindow(Dpy), &Root, &Parent, &Children, &Count)) return 0;
  for (unsigned I = 0; I < Count && !Found; ++I) {
    char* Name = nullptr;
    const bool Named = XFetchName(Dpy, Children[I], &Name) && Name && std::strcmp(Name, "Form1") == 0;
    if (Name) XFree(Name);
    Atom Type;
    int Format;
    unsigned long Items, After;
    unsigned char* Data = nullptr;
    if (Named && XGetWindowProperty(Dpy, Children[I], PidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format, &Items,
                                    &After, &Data) == Success && Data && Items == 1 &&
        static_cast<pid_t>(*reinterpret_cast<unsigned long*>(Data)) == Pid)
      Found = Children[I];
    if (Data) XFree(Data);
  }
  if (Children) XFree(Children);
  return Found;
}

// The axis's pixel at step 200, red once the figure is drawn.
bool AxisShows(Display* Dpy, Window W) {
  XImage* Image = XGetImage(Dpy, W, 300, 27, 1, 1, AllPlanes, ZPixmap);
  if (!Image) return false;
  const bool Red = (XGetPixel(Image, 0, 0) & 0xFFFFFF) == 0xFF0000;
  XDestroyImage(Image);
  return Red;
}

bool Registered() {
  AtspiAccessible* Desktop = atspi_get_desktop(0);
  atspi_accessible_clear_cache(Desktop);
  bool Found = false;
  const int N = atspi_accessible_get_child_count(Desktop, nullptr);
  for (int I = 0; I < N && !Found; ++I)
    if (AtspiAccessible* A = atspi_accessible_get_child_at_index(Desktop, I, nullptr)) {
      gchar* Name = atspi_accessible_get_name(A, nullptr);
      Found = Name && std::strcmp(Name, "parabola") == 0;
      g_free(Name);
      g_object_unref(A);
    }
  g_object_unref(Desktop);
  return Found;
}

// Milliseconds from Return's press in W until the figure shows.
double PressReturn(Display* Dpy, Window W) {
  XSetInputFocus(Dpy, W, RevertToParent, CurrentTime);
  XClearArea(Dpy, W, 0, 0, 0, 0, True);
  XSync(Dpy, False);
  WaitFor([&] { return !AxisShows(Dpy, W); }, "cleared window");
  const KeyCode Return = XKeysymToKeycode(Dpy, XK_Return);
  const auto Start = Clock::now();
  XTestFakeKeyEvent(Dpy, Return, True, CurrentTime);
  XFlush(Dpy);
  WaitFor([&] { return AxisShows(Dpy, W); }, "figure after Return");
  const double Elapsed = Ms(Clock::now() - Start);
  XTestFakeKeyEvent(Dpy, Return, False, CurrentTime);
  XSync(Dpy, False);
  return Elapsed;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

}  // namespace

int main(int Argc, char** Argv) {
  int Keys = 101;
  const char* Program = nullptr;
  for (int I = 1; I < Argc; ++I) {
    if (std::strcmp(Argv[I], "--keys") == 0 && I + 1 < Argc)
      Keys = std::atoi(Argv[++I]);
    else
      Program = Argv[I];
  }
  if (!Program || Keys < 1) {
    std::fprintf(stderr, "usage: reader_key_bench [--keys N] PROGRAM\n");
    return 2;
  }
  Display* Dpy = XOpenDisplay(nullptr);
  if (!Dpy) Fail("no display");
  atspi_init();
  AtspiDeviceListener* Listener = atspi_device_listener_new(OnKey, nullptr, nullptr);
  // The registry answers false even where it registers the listener.
  atspi_register_keystroke_listener(
      Listener, nullptr, 0, (1 << ATSPI_KEY_PRESSED_EVENT) | (1 << ATSPI_KEY_RELEASED_EVENT),
      static_cast<AtspiKeyListenerSyncType>(ATSPI_KEYLISTENER_SYNCHRONOUS | ATSPI_KEYLISTENER_CANCONSUME), nullptr);

  const pid_t Read = Start(Program, true), Plain = Start(Program, false);
  Window ReadW = 0, PlainW = 0;
  WaitFor([&] { return (ReadW = FormOf(Dpy, Read)) && (PlainW = FormOf(Dpy, Plain)); }, "windows");
  // Side by side, neither covering the other's axis.
  XMoveWindow(Dpy, ReadW, 0, 0);
  XMoveWindow(Dpy, PlainW, 500, 0);
  XSync(Dpy, False);
  WaitFor(Registered, "program in the registry");

  // A warm-up pair, then pairs in alternating order.
  std::vector<double> WithReader, Without, Extra;
  const int HeardBefore = KeysHeard;
  for (int I = -1; I < Keys; ++I) {
    double R, P;
    if (I % 2 == 0)
      R = PressReturn(Dpy, ReadW), P = PressReturn(Dpy, PlainW);
    else
      P = PressReturn(Dpy, PlainW), R = PressReturn(Dpy, ReadW);
    if (I < 0) continue;
    WithReader.push_back(R), Without.push_back(P), Extra.push_back(R - P);
  }
  Pump();
  kill(Read, SIGTERM), kill(Plain, SIGTERM);
  waitpid(Read, nullptr, 0), waitpid(Plain, nullptr, 0);
  if (KeysHeard == HeardBefore) Fail("the listener heard no key: the program offered none");

  std::printf("%-40s %8.2f ms\n", "Return to figure, reader listening", Median(WithReader));
  std::printf("%-40s %8.2f ms\n", "Return to figure, bridge off", Median(Without));
  std::printf("%-40s %8.2f ms\n", "a key's round trip through the registry", Median(Extra));
  std::printf("Medians of %d pairs, each pair run back to back in turn; the listener heard %d keys.\n", Keys,
              KeysHeard - HeardBefore);
  XCloseDisplay(Dpy);
  return 0;
}
