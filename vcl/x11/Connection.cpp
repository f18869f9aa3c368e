#include "Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xresource.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "EventFilter.h"
#include "EventSources.h"
#include "Font.h"
#include "Quote.h"
#include "Scaling.h"

namespace {

// Xlib's error handlers take no context: they speak for the one connection
// open, whose title heads the line, and report to the innermost trap set.
const std::string* LostTitle = nullptr;
TXErrorTrap* Trap = nullptr;
// The connection whose events are being read, for the filter's sake.
TXConnection* Filtering = nullptr;

int OnXError(Display* Dpy, XErrorEvent* E) {
  if (Trap) {
    char Text[256];
    XGetErrorText(Dpy, E->error_code, Text, sizeof Text);
    Trap->Caught(E->serial, Text);
  }
  return 0;
}

// A lost connection cannot be recovered from: one clear line and out.
[[noreturn]] int OnXIOError(Display* Dpy) {
  std::fprintf(stderr, "%s: lost the connection to the X server %s\n", LostTitle ? LostTitle->c_str() : "",
               QuoteOutside(DisplayString(Dpy)).c_str());
  std::fflush(stderr);
  _exit(1);
}

// Past this many queued, events other clients send are dropped as they come.
constexpr int MaxQueuedSent = 1024;

// Whether an event is worth its place in the queue. Any client may send any
// event (XSendEvent marks it so): those that stand for the server's own word
// on a window are not believed, since only the server knows a window's end,
// mapping, parent, focus, contents or size; the place a window manager may
// claim is asked of the server when wanted. Client messages (WM_DELETE_WINDOW
// among them) are anyone's to send. Of the properties only the frame's
// extents and the settings manager's are read; the root's resources are read
// once a run of changes is over.
bool WorthQueueing(const XEvent& E) {
  TXConnection* C = Filtering;
  if (!C) return true;
  if (E.xany.send_event) {
    switch (E.type) {
      case KeyPress:
      case KeyRelease:
      case ButtonPress:
      case ButtonRelease:
      case MotionNotify:
      case EnterNotify:
      case LeaveNotify:
      case ClientMessage:
      case SelectionNotify:
      case SelectionRequest:
      case SelectionClear:
        if (QLength(C->Dpy) < MaxQueuedSent) break;
        return false;
      default:
        return false;
    }
  }
  if (E.type != PropertyNotify) return true;
  if (E.xproperty.window != C->Root)
    return E.xproperty.atom == C->A._NET_FRAME_EXTENTS ||
           (C->SettingsProperty != None && E.xproperty.atom == C->SettingsProperty);
  if (E.xproperty.atom == XA_RESOURCE_MANAGER) C->ResourcesNoticed = true;
  return false;
}

unsigned long ChannelBits(unsigned Value8, unsigned long Mask) {
  if (!Mask) return 0;
  int Shift = 0;
  while (!((Mask >> Shift) & 1)) ++Shift;
  unsigned long Max = Mask >> Shift;
  return ((Value8 * Max + 127) / 255) << Shift;
}

std::string SystemError(const char* What) { return std::string(What) + ": " + std::strerror(errno); }

// Closed standard descriptors are opened on /dev/null, so that the X
// connection cannot take one of them and a line meant for stderr never goes
// down the connection.
void FillStandardDescriptors() {
  for (int Fd = 0; Fd <= 2; ++Fd) {
    if (fcntl(Fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int Null = open("/dev/null", O_RDWR);
    if (Null < 0) throw Exception(SystemError("cannot open /dev/null"));
    if (Null != Fd) {
      close(Null);
      throw Exception("cannot open /dev/null on a closed standard descriptor");
    }
  }
}

// Where the user's stderr is while Xlib's own lines are being caught.
int UserStderr = STDERR_FILENO;

// Xlib prints a refusing server's reason on stderr by itself, over several
// lines; it is caught here so that the user reads one line with the reason in
// it. The catch costs one descriptor beyond the connection's own, and where
// there is none to spare Xlib just says it itself.
Display* OpenDisplay(std::string& Said) {
  std::fflush(stderr);
  const int Saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int Catch = Saved < 0 ? -1 : memfd_create("what Xlib says", MFD_CLOEXEC);
  if (Catch < 0 || dup2(Catch, STDERR_FILENO) < 0) {
    if (Catch >= 0) close(Catch);
    if (Saved >= 0) close(Saved);
    return XOpenDisplay(nullptr);
  }
  close(Catch);  // stderr holds it now, and the connection may have the number
  UserStderr = Saved;
  Display* Dpy = XOpenDisplay(nullptr);
  std::fflush(stderr);
  char Buffer[512];
  for (ssize_t N; (N = pread(STDERR_FILENO, Buffer, sizeof Buffer, static_cast<off_t>(Said.size()))) > 0;)
    Said.append(Buffer, static_cast<std::size_t>(N));
  dup2(Saved, STDERR_FILENO);
  UserStderr = STDERR_FILENO;
  close(Saved);
  return Dpy;
}

// A server that takes the connection and never answers would hold the
// program forever: past the deadline it says so in one line and exits. The
// line is made before the clock starts; the handler only writes it.
char DeadlineLine[512];
std::size_t DeadlineLineLength = 0;

void OnDeadline(int) {
  [[maybe_unused]] ssize_t Written = write(UserStderr, DeadlineLine, DeadlineLineLength);
  _exit(1);
}

}  // namespace

class TDeadline {
public:
  TDeadline(const std::string& Title, int Seconds) {
    const char* Name = XDisplayName(nullptr);
    int N = std::snprintf(DeadlineLine, sizeof DeadlineLine,
                          "%s: the X server of display %s did not answer within %d seconds\n", Title.c_str(),
                          QuoteOutside(Name ? Name : "").c_str(), Seconds);
    DeadlineLineLength = N < 0 ? 0 : std::min(static_cast<std::size_t>(N), sizeof DeadlineLine - 1);
    struct sigaction Action{};
    Action.sa_handler = OnDeadline;
    sigemptyset(&Action.sa_mask);
    Armed = sigaction(SIGALRM, &Action, &Previous) == 0;
    itimerval Timer{};
    Timer.it_value.tv_sec = Seconds;
    Armed = Armed && setitimer(ITIMER_REAL, &Timer, nullptr) == 0;
  }
  ~TDeadline() {
    if (!Armed) return;
    itimerval Off{};
    setitimer(ITIMER_REAL, &Off, nullptr);
    sigaction(SIGALRM, &Previous, nullptr);
  }
  TDeadline(const TDeadline&) = delete;
  TDeadline& operator=(const TDeadline&) = delete;

private:
  struct sigaction Previous{};
  bool Armed = false;
};

namespace {

struct TAtomName {
  const char* Name;
  Atom TXConnection::TAtoms::*Member;
};
using TA = TXConnection::TAtoms;
constexpr TAtomName AtomNames[] = {
    {"WM_PROTOCOLS", &TA::WM_PROTOCOLS},
    {"WM_DELETE_WINDOW", &TA::WM_DELETE_WINDOW},
    {"UTF8_STRING", &TA::UTF8_STRING},
    {"_NET_WM_NAME", &TA::_NET_WM_NAME},
    {"_NET_WM_ICON_NAME", &TA::_NET_WM_ICON_NAME},
    {"_NET_WM_ICON", &TA::_NET_WM_ICON},
    {"_NET_WM_PID", &TA::_NET_WM_PID},
    {"_NET_WM_STATE", &TA::_NET_WM_STATE},
    {"_NET_WM_STATE_MAXIMIZED_VERT", &TA::_NET_WM_STATE_MAXIMIZED_VERT},
    {"_NET_WM_STATE_MAXIMIZED_HORZ", &TA::_NET_WM_STATE_MAXIMIZED_HORZ},
    {"_NET_FRAME_EXTENTS", &TA::_NET_FRAME_EXTENTS},
    {"_NET_REQUEST_FRAME_EXTENTS", &TA::_NET_REQUEST_FRAME_EXTENTS},
    {"_NET_WM_WINDOW_TYPE", &TA::_NET_WM_WINDOW_TYPE},
    {"_NET_WM_WINDOW_TYPE_DIALOG", &TA::_NET_WM_WINDOW_TYPE_DIALOG},
    {"_NET_WM_USER_TIME", &TA::_NET_WM_USER_TIME},
};

// Several lines as one, blank ones dropped.
std::string OneLine(const std::string& Text) {
  std::string Line;
  for (char C : Text) {
    bool Space = C == '\n' || C == '\r' || C == '\t' || C == ' ';
    if (!Space)
      Line += C;
    else if (!Line.empty() && Line.back() != ' ')
      Line += ' ';
  }
  while (!Line.empty() && Line.back() == ' ') Line.pop_back();
  return Line;
}

}  // namespace

TXConnection::TXConnection(const std::string& ATitle) : Title(ATitle) {
  // A write to a reader that has gone (stderr on a closed pipe, a server that
  // died) fails with EPIPE and ends in the one line and exit 1, not in a
  // silent death by signal.
  signal(SIGPIPE, SIG_IGN);
  FillStandardDescriptors();
  // Over the set-up and every round trip till the first window shows.
  StartDeadline = std::make_unique<TDeadline>(Title, ConnectDeadlineSeconds);
  std::string Said;
  Dpy = OpenDisplay(Said);
  if (!Dpy) {
    const char* Name = XDisplayName(nullptr);
    if (!Name || !*Name) throw Exception("cannot open a display: DISPLAY is not set");
    // Both are the user's or the server's to choose: quoted, no byte of them
    // can break the line, stop it short or reach the terminal as a command.
    std::string Reason = OneLine(Said);
    throw Exception("cannot open display " + QuoteOutside(Name) + (Reason.empty() ? "" : ": " + QuoteOutside(Reason)));
  }
  // What the server said while letting us in, as ours are said: on one line.
  if (const std::string Reason = OneLine(Said); !Reason.empty())
    std::fprintf(stderr, "%s: the X server said %s\n", Title.c_str(), QuoteOutside(Reason).c_str());
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  Filtering = this;
  FilterEvents(Dpy, WorthQueueing);
  Screen = DefaultScreen(Dpy);
  Root = RootWindow(Dpy, Screen);
  Vis = DefaultVisual(Dpy, Screen);
  Cmap = DefaultColormap(Dpy, Screen);
  Depth = DefaultDepth(Dpy, Screen);
  Gc = XCreateGC(Dpy, Root, 0, nullptr);

  // One round trip for all the atoms.
  constexpr std::size_t Count = sizeof AtomNames / sizeof AtomNames[0];
  static_assert(Count == sizeof(TAtoms) / sizeof(Atom), "every atom has its name in the table");
  char* Names[Count];
  Atom Interned[Count];
  for (std::size_t I = 0; I < Count; ++I) Names[I] = const_cast<char*>(AtomNames[I].Name);
  XInternAtoms(Dpy, Names, static_cast<int>(Count), False, Interned);
  for (std::size_t I = 0; I < Count; ++I) A.*AtomNames[I].Member = Interned[I];
  // A desktop's settings change Xft.dpi on the root while programs run.
  XSelectInput(Dpy, Root, PropertyChangeMask);
  Ppi = DensityFrom(XGetDefault(Dpy, "Xft", "dpi"));
  LostTitle = &Title;
}

TXConnection::~TXConnection() {
  StartDeadline.reset();
  Fonts.clear();
  XFreeGC(Dpy, Gc);
  XCloseDisplay(Dpy);
  // Fontconfig's configuration, read when the first font was opened, is freed
  // only on request; the display's fonts went with it above.
  FcFini();
  LostTitle = nullptr;
  Filtering = nullptr;
}

unsigned long TXConnection::Pixel(TColor Color) {
  std::uint32_t Rgb = ColorToRGB(Color);
  unsigned R = Rgb & 0xFF, G = (Rgb >> 8) & 0xFF, B = (Rgb >> 16) & 0xFF;
  if (Vis->c_class == TrueColor)
    return ChannelBits(R, Vis->red_mask) | ChannelBits(G, Vis->green_mask) | ChannelBits(B, Vis->blue_mask);
  // Every other visual maps pixels through the colour map, DirectColor too.
  auto It = AllocatedPixels.find(Rgb);
  if (It != AllocatedPixels.end()) return It->second;
  XColor C{};
  C.red = static_cast<unsigned short>(R * 257);
  C.green = static_cast<unsigned short>(G * 257);
  C.blue = static_cast<unsigned short>(B * 257);
  C.flags = DoRed | DoGreen | DoBlue;
  unsigned long P = XAllocColor(Dpy, Cmap, &C) ? C.pixel : NearestPixel(R, G, B);
  AllocatedPixels[Rgb] = P;
  return P;
}

// The map is full: the closest colour it holds, shared as it stands.
unsigned long TXConnection::NearestPixel(unsigned R, unsigned G, unsigned B) {
  const int Entries = std::max(Vis->map_entries, 1);
  const bool Direct = Vis->c_class == DirectColor;
  auto LowBit = [](unsigned long Bits) { return Bits ? Bits & (~Bits + 1) : 0; };
  if (MapColors.empty()) {
    // A DirectColor pixel picks a cell per channel: pixel I * each channel's
    // unit reads cell I of all three at once.
    const unsigned long Unit = Direct ? LowBit(Vis->red_mask) | LowBit(Vis->green_mask) | LowBit(Vis->blue_mask) : 1;
    MapColors.resize(static_cast<std::size_t>(Entries));
    for (int I = 0; I < Entries; ++I) MapColors[static_cast<std::size_t>(I)].pixel = static_cast<unsigned long>(I) * Unit;
    XQueryColors(Dpy, Cmap, MapColors.data(), Entries);
  }
  auto Distance = [](unsigned Want8, unsigned short Have16) {
    long D = static_cast<long>(Want8 * 257) - static_cast<long>(Have16);
    return D * D;
  };
  if (Direct) {
    unsigned long Pixel = 0;
    for (int Channel = 0; Channel < 3; ++Channel) {
      const unsigned Want = Channel == 0 ? R : Channel == 1 ? G : B;
      const unsigned long Bits = Channel == 0 ? Vis->red_mask : Channel == 1 ? Vis->green_mask : Vis->blue_mask;
      std::size_t Best = 0;
      for (std::size_t I = 1; I < MapColors.size(); ++I) {
        auto Have = [&](std::size_t J) {
          const XColor& C = MapColors[J];
          return Channel == 0 ? C.red : Channel == 1 ? C.green : C.blue;
        };
        if (Distance(Want, Have(I)) < Distance(Want, Have(Best))) Best = I;
      }
      Pixel |= (Best * LowBit(Bits)) & Bits;
    }
    return Pixel;
  }
  std::size_t Best = 0;
  long BestDistance = -1;
  for (std::size_t I = 0; I < MapColors.size(); ++I) {
    const XColor& C = MapColors[I];
    long D = Distance(R, C.red) + Distance(G, C.green) + Distance(B, C.blue);
    if (BestDistance < 0 || D < BestDistance) Best = I, BestDistance = D;
  }
  return MapColors[Best].pixel;
}

const XftColor& TXConnection::TextColor(TColor Color) {
  auto It = TextColors.find(Color);
  if (It != TextColors.end()) return It->second;
  std::uint32_t Rgb = ColorToRGB(Color);
  XRenderColor R{static_cast<unsigned short>((Rgb & 0xFF) * 257), static_cast<unsigned short>(((Rgb >> 8) & 0xFF) * 257),
                 static_cast<unsigned short>(((Rgb >> 16) & 0xFF) * 257), 0xFFFF};
  // The pixel as everything else gets it; Xft would give black where the map is full.
  XftColor C{};
  C.pixel = Pixel(Color);
  C.color = R;
  return TextColors[Color] = C;
}

TXFont& TXConnection::Font(const TFont& F) {
  std::string Key = F.Name + '\n' + std::to_string(F.Height) + '\n' + std::to_string(F.Style);
  std::unique_ptr<TXFont>& Slot = Fonts[Key];
  if (!Slot) {
    try {
      Slot = std::make_unique<TXFont>(Dpy, Screen, F, RenderText());
    } catch (...) {
      Fonts.erase(Key);
      throw;
    }
  }
  return *Slot;
}

int TXConnection::DensityFrom(const char* XftDpi) const {
  // Beyond these a font is too small to read or the button too large for the window.
  auto Sane = [](double Value) {
    return static_cast<int>(std::lround(std::clamp(Value, double{MinPixelsPerInch}, double{MaxPixelsPerInch})));
  };
  if (XftDpi) {
    char* End = nullptr;
    double Value = std::strtod(XftDpi, &End);
    if (End != XftDpi && std::isfinite(Value) && Value > 0) return Sane(Value);
  }
  int Mm = DisplayWidthMM(Dpy, Screen);
  if (Mm <= 0) return 96;
  return Sane(DisplayWidth(Dpy, Screen) * 25.4 / Mm);
}

bool TXConnection::ResourcesChanged() {
  // Xlib keeps the resources it read at the start: they are read afresh here,
  // up to a size no settings daemon comes near.
  constexpr long MaxResourceLongs = 1 << 18;
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::string Text;
  if (XGetWindowProperty(Dpy, Root, XA_RESOURCE_MANAGER, 0, MaxResourceLongs, False, XA_STRING, &Type, &Format, &Count,
                         &After, &Data) == Success &&
      Data && Type == XA_STRING && Format == 8)
    Text.assign(reinterpret_cast<const char*>(Data), Count);
  if (Data) XFree(Data);
  // Appended to with nothing, or set as it was: nothing to read again.
  if (Text == Resources) return false;
  Resources = Text;
  std::string Dpi;
  bool Found = false;
  if (XrmDatabase Db = XrmGetStringDatabase(Text.c_str())) {
    char* Kind = nullptr;
    XrmValue Value{};
    if (XrmGetResource(Db, "Xft.dpi", "Xft.Dpi", &Kind, &Value) && Value.addr) {
      Dpi.assign(Value.addr, strnlen(Value.addr, Value.size));
      Found = true;
    }
    XrmDestroyDatabase(Db);
  }
  const int New = DensityFrom(Found ? Dpi.c_str() : nullptr);
  return std::exchange(Ppi, New) != New;
}

std::vector<long> TXConnection::Property32(Window W, Atom Property, Atom Type, long MaxItems) {
  Atom ActualType = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::vector<long> Items;
  // Xlib hands format-32 items over as longs, and anything else as it came.
  if (XGetWindowProperty(Dpy, W, Property, 0, MaxItems, False, Type, &ActualType, &Format, &Count, &After, &Data) ==
          Success &&
      Data && ActualType == Type && Format == 32) {
    const auto* Longs = reinterpret_cast<const long*>(Data);
    Items.assign(Longs, Longs + std::min(Count, static_cast<unsigned long>(MaxItems)));
  }
  if (Data) XFree(Data);
  return Items;
}

void TXConnection::Shown() {
  if (!StartDeadline) return;
  // The server has taken the map once it answers this, which no frame waits
  // for; from then on waiting is the user's to end.
  Bool Supported = False;
  DetectableAutoRepeat = XkbSetDetectableAutoRepeat(Dpy, True, &Supported) && Supported;
  // A server without the keyboard extension is not asked at all.
  if (!Supported) XSync(Dpy, False);
  StartDeadline.reset();
}

TXWindow* TXConnection::Find(Window W) const {
  auto It = Windows.find(W);
  return It == Windows.end() ? nullptr : It->second;
}

// Errors of earlier requests are not this trap's to catch: they are known by
// their requests' numbers, with no round trip to wait for them.
TXErrorTrap::TXErrorTrap(TXConnection& C) : Dpy(C.Dpy), Outer(Trap), Start(NextRequest(C.Dpy)) { Trap = this; }

TXErrorTrap::~TXErrorTrap() { Trap = Outer; }

void TXErrorTrap::Caught(unsigned long Serial, const std::string& Message) {
  if (Serial < Start) {
    if (Outer) Outer->Caught(Serial, Message);
  } else if (First.empty()) {
    First = Message;
  }
}

void TXErrorTrap::Check(const std::string& What) {
  // The server's errors come in order with its answers: once it has answered
  // the last request made, every error of those before it has been handled.
  if (LastKnownRequestProcessed(Dpy) < NextRequest(Dpy) - 1) XSync(Dpy, False);
  if (First.empty()) return;
  throw Exception(What + ": " + std::exchange(First, std::string()));
}

void TXConnection::SetUtf8Property(Window W, Atom Property, const std::string& Value) {
  XChangeProperty(Dpy, W, Property, A.UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Value.data()), static_cast<int>(Value.size()));
}

