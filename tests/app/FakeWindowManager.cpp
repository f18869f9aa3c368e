// A window manager for tests, as small as one can be: it puts each top-level
// window into a frame of fixed borders and places the frame where the window
// asks, but it never answers a frame-extents request. Options:
//   --claim        list the frame-extents request among its features anyway
//   --extents      set _NET_FRAME_EXTENTS on a window once it is framed
//   --state-extents L,R,T,B
//                  the same, but state these (32-bit) values, whatever its frame
//   --size WxH     give every window this size, whatever it asks for
// It prints "ready" once it manages the screen.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int Left = 6, Right = 6, Top = 24, Bottom = 6;
constexpr unsigned long FrameColour = 0x2040A0;

bool Refused = false;
int OnError(Display*, XErrorEvent* E) {
  // Windows vanish while we frame them; only a refused redirect matters.
  if (E->error_code == BadAccess) Refused = true;
  return 0;
}
int OnIOError(Display*) { std::_Exit(0); }

struct TOptions {
  bool Claim = false, Extents = false;
  unsigned long Stated[4] = {Left, Right, Top, Bottom};
  int Width = 0, Height = 0;  // 0: as the window asks
};

class TManager {
public:
  TManager(Display* ADpy, const TOptions& AOptions)
      : Dpy(ADpy), Root(DefaultRootWindow(ADpy)), Options(AOptions) {}

  bool Start() {
    XSelectInput(Dpy, Root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(Dpy, False);
    if (Refused) return false;
    if (Options.Claim) Claim();
    return true;
  }

  void Run() {
    for (;;) {
      XEvent E;
      XNextEvent(Dpy, &E);
      switch (E.type) {
        case MapRequest: Map(E.xmaprequest.window); break;
        case ConfigureRequest: Configure(E.xconfigurerequest); break;
        case UnmapNotify: Unmapped(E.xunmap); break;
        case DestroyNotify: Destroyed(E.xdestroywindow.window); break;
        default: break;  // a frame-extents request among them: never answered
      }
    }
  }

private:
  Atom A(const char* Name) { return XInternAtom(Dpy, Name, False); }

  // A check window and a feature list, as a window manager that speaks the
  // extended hints has.
  void Claim() {
    Window Check = XCreateSimpleWindow(Dpy, Root, -10, -10, 1, 1, 0, 0, 0);
    for (Window On : {Root, Check})
      XChangeProperty(Dpy, On, A("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&Check), 1);
    Atom Features[] = {A("_NET_SUPPORTED"), A("_NET_SUPPORTING_WM_CHECK"), A("_NET_REQUEST_FRAME_EXTENTS"),
                       A("_NET_FRAME_EXTENTS")};
    XChangeProperty(Dpy, Root, A("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(Features), 4);
  }

  void Map(Window W) {
    if (Frames.count(W)) {
      XMapWindow(Dpy, W);
      XMapWindow(Dpy, Frames[W]);
      return;
    }
    XWindowAttributes Attr;
    if (!XGetWindowAttributes(Dpy, W, &Attr)) return;
    int X = Attr.x, Y = Attr.y;
    XSizeHints Hints{};
    long Supplied = 0;
    // The position asked for is the frame's, as with north-west gravity.
    if (XGetWMNormalHints(Dpy, W, &Hints, &Supplied) && (Hints.flags & (USPosition | PPosition))) {
      X = Hints.x;
      Y = Hints.y;
    }
    const int Width = Options.Width ? Options.Width : Attr.width;
    const int Height = Options.Height ? Options.Height : Attr.height;
    Window Frame = XCreateSimpleWindow(Dpy, Root, X, Y, static_cast<unsigned>(Width + Left + Right),
                                       static_cast<unsigned>(Height + Top + Bottom), 0, 0, FrameColour);
    XSelectInput(Dpy, Frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XAddToSaveSet(Dpy, W);
    XSetWindowBorderWidth(Dpy, W, 0);
    XResizeWindow(Dpy, W, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
    XReparentWindow(Dpy, W, Frame, Left, Top);
    Frames[W] = Frame;
    if (Options.Extents) {
      XChangeProperty(Dpy, W, A("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(Options.Stated), 4);
    }
    long State[] = {NormalState, None};
    XChangeProperty(Dpy, W, A("WM_STATE"), A("WM_STATE"), 32, PropModeReplace, reinterpret_cast<unsigned char*>(State),
                    2);
    XMapWindow(Dpy, W);
    XMapWindow(Dpy, Frame);
    TellWhere(W);
  }

  void Configure(const XConfigureRequestEvent& R) {
    auto It = Frames.find(R.window);
    if (It == Frames.end()) {
      // Not ours to frame (yet): as asked.
      XWindowChanges C{R.x, R.y, R.width, R.height, R.border_width, R.above, R.detail};
      XConfigureWindow(Dpy, R.window, static_cast<unsigned>(R.value_mask), &C);
      return;
    }
    if (Options.Width) {  // the size is ours to give; say so
      TellWhere(R.window);
      return;
    }
    XWindowAttributes Attr;
    if (!XGetWindowAttributes(Dpy, R.window, &Attr)) return;
    const int Width = (R.value_mask & CWWidth) ? R.width : Attr.width;
    const int Height = (R.value_mask & CWHeight) ? R.height : Attr.height;
    XResizeWindow(Dpy, It->second, static_cast<unsigned>(Width + Left + Right),
                  static_cast<unsigned>(Height + Top + Bottom));
    XResizeWindow(Dpy, R.window, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
    TellWhere(R.window);
  }

  // The window's place on the root, which it cannot see from inside its frame.
  void TellWhere(Window W) {
    XWindowAttributes Attr;
    Window Child;
    int X = 0, Y = 0;
    if (!XGetWindowAttributes(Dpy, W, &Attr)) return;
    XTranslateCoordinates(Dpy, W, Root, 0, 0, &X, &Y, &Child);
    XEvent E{};
    E.xconfigure.type = ConfigureNotify;
    E.xconfigure.event = W;
    E.xconfigure.window = W;
    E.xconfigure.x = X;
    E.xconfigure.y = Y;
    E.xconfigure.width = Attr.width;
    E.xconfigure.height = Attr.height;
    XSendEvent(Dpy, W, False, StructureNotifyMask, &E);
  }

  void Unmapped(const XUnmapEvent& E) {
    auto It = Frames.find(E.window);
    if (It != Frames.end() && E.event == It->second) XUnmapWindow(Dpy, It->second);
  }

  void Destroyed(Window W) {
    auto It = Frames.find(W);
    if (It == Frames.end()) return;
    XDestroyWindow(Dpy, It->second);
    Frames.erase(It);
  }

  Display* Dpy;
  Window Root;
  TOptions Options;
  std::map<Window, Window> Frames;  // client to frame
};

}  // namespace

int main(int argc, char** argv) {
  TOptions Options;
  for (int I = 1; I < argc; ++I) {
    bool Known = true;
    if (std::strcmp(argv[I], "--claim") == 0)
      Options.Claim = true;
    else if (std::strcmp(argv[I], "--extents") == 0)
      Options.Extents = true;
    else if (std::strcmp(argv[I], "--state-extents") == 0 && I + 1 < argc) {
      Options.Extents = true;
      char* Next = argv[++I];
      for (int E = 0; E < 4 && Known; ++E) {
        char* End;
        Options.Stated[E] = std::strtoul(Next, &End, 0) & 0xFFFFFFFFUL;
        Known = End != Next && (*End == (E < 3 ? ',' : '\0'));
        Next = End + 1;
      }
    } else if (std::strcmp(argv[I], "--size") == 0 && I + 1 < argc)
      Known = std::sscanf(argv[++I], "%dx%d", &Options.Width, &Options.Height) == 2 && Options.Width > 0 &&
              Options.Height > 0;
    else
      Known = false;
    if (!Known) {
      std::fprintf(stderr, "usage: %s [--claim] [--extents] [--state-extents L,R,T,B] [--size WxH]\n", argv[0]);
      return 2;
    }
  }
  Display* Dpy = XOpenDisplay(nullptr);
  if (!Dpy) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnIOError);
  TManager Manager(Dpy, Options);
  if (!Manager.Start()) {
    std::fprintf(stderr, "%s: another window manager runs\n", argv[0]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  Manager.Run();
}
