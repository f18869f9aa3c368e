#include "Connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Font.h"

namespace {

// A plain pointer, not an owning static: the application object, itself a
// static, closes the connection, whichever of the two is destroyed first.
TXConnection* Connection = nullptr;

// Protocol errors are never fatal: the first one since the last check is kept
// for Check() to raise where it matters.
int OnXError(Display* Dpy, XErrorEvent* E) {
  if (Connection && Connection->PendingError.empty()) {
    char Text[256];
    XGetErrorText(Dpy, E->error_code, Text, sizeof Text);
    Connection->PendingError = Text;
  }
  return 0;
}

// A lost connection cannot be recovered from: one clear line and out.
[[noreturn]] int OnXIOError(Display* Dpy) {
  std::fprintf(stderr, "%s: lost the connection to the X server %s\n", Connection ? Connection->Title.c_str() : "",
               DisplayString(Dpy));
  std::fflush(stderr);
  _exit(1);
}

unsigned long ChannelBits(unsigned Value8, unsigned long Mask) {
  if (!Mask) return 0;
  int Shift = 0;
  while (!((Mask >> Shift) & 1)) ++Shift;
  unsigned long Max = Mask >> Shift;
  return ((Value8 * Max + 127) / 255) << Shift;
}

// Xlib prints a refusing server's reason on stderr by itself, over several
// lines; it is caught here so that the user reads one line with the reason in it.
Display* OpenDisplay(std::string& Said) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return XOpenDisplay(nullptr);
  fcntl(Pipe[0], F_SETFL, O_NONBLOCK);
  fcntl(Pipe[1], F_SETFL, O_NONBLOCK);
  std::fflush(stderr);
  const int Saved = dup(STDERR_FILENO);
  dup2(Pipe[1], STDERR_FILENO);
  close(Pipe[1]);
  Display* Dpy = XOpenDisplay(nullptr);
  std::fflush(stderr);
  dup2(Saved, STDERR_FILENO);
  close(Saved);
  char Buffer[512];
  for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Said.append(Buffer, static_cast<std::size_t>(N));
  close(Pipe[0]);
  return Dpy;
}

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
  std::string Said;
  Dpy = OpenDisplay(Said);
  if (!Dpy) {
    const char* Name = XDisplayName(nullptr);
    if (!Name || !*Name) throw Exception("cannot open a display: DISPLAY is not set");
    std::string Reason = OneLine(Said);
    throw Exception(std::string("cannot open display \"") + Name + "\"" + (Reason.empty() ? "" : ": " + Reason));
  }
  if (!Said.empty()) std::fputs(Said.c_str(), stderr);
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  Screen = DefaultScreen(Dpy);
  Root = RootWindow(Dpy, Screen);
  Vis = DefaultVisual(Dpy, Screen);
  Cmap = DefaultColormap(Dpy, Screen);
  Depth = DefaultDepth(Dpy, Screen);
  Gc = XCreateGC(Dpy, Root, 0, nullptr);

  // One round trip for all the atoms.
  char* Names[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
                   const_cast<char*>("UTF8_STRING"), const_cast<char*>("_NET_WM_NAME"),
                   const_cast<char*>("_NET_WM_ICON_NAME"), const_cast<char*>("_NET_WM_ICON"),
                   const_cast<char*>("_NET_WM_PID"), const_cast<char*>("_NET_WM_STATE"),
                   const_cast<char*>("_NET_WM_STATE_MAXIMIZED_VERT"), const_cast<char*>("_NET_WM_STATE_MAXIMIZED_HORZ"),
                   const_cast<char*>("_NET_FRAME_EXTENTS"), const_cast<char*>("_NET_REQUEST_FRAME_EXTENTS"),
                   const_cast<char*>("_NET_SUPPORTED"), const_cast<char*>("_NET_SUPPORTING_WM_CHECK"),
                   const_cast<char*>("_NET_WM_WINDOW_TYPE"), const_cast<char*>("_NET_WM_WINDOW_TYPE_DIALOG"),
                   const_cast<char*>("_NET_WM_USER_TIME")};
  static_assert(sizeof Names / sizeof Names[0] == sizeof(TAtoms) / sizeof(Atom));
  XInternAtoms(Dpy, Names, sizeof Names / sizeof Names[0], False, reinterpret_cast<Atom*>(&A));
  Connection = this;
}

TXConnection::~TXConnection() {
  Fonts.clear();
  for (auto& [Color, Xft] : TextColors) XftColorFree(Dpy, Vis, Cmap, &Xft);
  XFreeGC(Dpy, Gc);
  XCloseDisplay(Dpy);
  // Fontconfig's configuration, read when the first font was opened, is freed
  // only on request; the display's fonts went with it above.
  FcFini();
  Connection = nullptr;
}

unsigned long TXConnection::Pixel(TColor Color) {
  std::uint32_t Rgb = ColorToRGB(Color);
  unsigned R = Rgb & 0xFF, G = (Rgb >> 8) & 0xFF, B = (Rgb >> 16) & 0xFF;
  if (Vis->c_class == TrueColor || Vis->c_class == DirectColor)
    return ChannelBits(R, Vis->red_mask) | ChannelBits(G, Vis->green_mask) | ChannelBits(B, Vis->blue_mask);
  auto It = AllocatedPixels.find(Color);
  if (It != AllocatedPixels.end()) return It->second;
  XColor C{};
  C.red = static_cast<unsigned short>(R * 257);
  C.green = static_cast<unsigned short>(G * 257);
  C.blue = static_cast<unsigned short>(B * 257);
  unsigned long P = XAllocColor(Dpy, Cmap, &C) ? C.pixel : BlackPixel(Dpy, Screen);
  AllocatedPixels[Color] = P;
  return P;
}

const XftColor& TXConnection::TextColor(TColor Color) {
  auto It = TextColors.find(Color);
  if (It != TextColors.end()) return It->second;
  std::uint32_t Rgb = ColorToRGB(Color);
  XRenderColor R{static_cast<unsigned short>((Rgb & 0xFF) * 257), static_cast<unsigned short>(((Rgb >> 8) & 0xFF) * 257),
                 static_cast<unsigned short>(((Rgb >> 16) & 0xFF) * 257), 0xFFFF};
  XftColor C{};
  if (!XftColorAllocValue(Dpy, Vis, Cmap, &R, &C)) throw Exception("cannot allocate a text colour");
  return TextColors[Color] = C;
}

TXFont& TXConnection::Font(const TFont& F) {
  std::string Key = F.Name + '\n' + std::to_string(F.Height) + '\n' + std::to_string(F.Style);
  std::unique_ptr<TXFont>& Slot = Fonts[Key];
  if (!Slot) {
    try {
      Slot = std::make_unique<TXFont>(Dpy, Screen, F);
    } catch (...) {
      Fonts.erase(Key);
      throw;
    }
  }
  return *Slot;
}

int TXConnection::PixelsPerInch() {
  if (const char* Dpi = XGetDefault(Dpy, "Xft", "dpi")) {
    int Value = std::atoi(Dpi);
    if (Value > 0) return Value;
  }
  int Mm = DisplayWidthMM(Dpy, Screen);
  if (Mm <= 0) return 96;
  return static_cast<int>(std::lround(DisplayWidth(Dpy, Screen) * 25.4 / Mm));
}

bool TXConnection::WindowManagerSupports(Atom Feature) {
  auto Known = WmFeatures.find(Feature);
  if (Known != WmFeatures.end()) return Known->second;
  // A window manager names its check window on the root and on that window
  // itself; a stale root property from one that has gone does not count.
  bool Live = false;
  Atom Type;
  int Format;
  unsigned long Count, After;
  unsigned char* Data = nullptr;
  if (XGetWindowProperty(Dpy, Root, A._NET_SUPPORTING_WM_CHECK, 0, 1, False, XA_WINDOW, &Type, &Format, &Count, &After,
                         &Data) == Success &&
      Data && Count == 1) {
    Window Check = *reinterpret_cast<Window*>(Data);
    XFree(Data);
    Data = nullptr;
    if (XGetWindowProperty(Dpy, Check, A._NET_SUPPORTING_WM_CHECK, 0, 1, False, XA_WINDOW, &Type, &Format, &Count,
                           &After, &Data) == Success &&
        Data && Count == 1)
      Live = *reinterpret_cast<Window*>(Data) == Check;
  }
  if (Data) XFree(Data);
  PendingError.clear();  // a vanished check window is not our fault
  bool Found = false;
  if (Live && XGetWindowProperty(Dpy, Root, A._NET_SUPPORTED, 0, 4096, False, XA_ATOM, &Type, &Format, &Count, &After,
                                 &Data) == Success && Data) {
    auto* Atoms = reinterpret_cast<Atom*>(Data);
    for (unsigned long I = 0; I < Count; ++I) Found = Found || Atoms[I] == Feature;
    XFree(Data);
  }
  return WmFeatures[Feature] = Found;
}

TXWindow* TXConnection::Find(Window W) const {
  auto It = Windows.find(W);
  return It == Windows.end() ? nullptr : It->second;
}

void TXConnection::Check(const std::string& What) {
  XSync(Dpy, False);
  if (PendingError.empty()) return;
  std::string Message = What + ": " + PendingError;
  PendingError.clear();
  throw Exception(Message);
}

void TXConnection::SetUtf8Property(Window W, Atom Property, const std::string& Value) {
  XChangeProperty(Dpy, W, Property, A.UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Value.data()), static_cast<int>(Value.size()));
}

TXConnection& Server() {
  if (!Connection) throw Exception("the application is not initialized");
  return *Connection;
}

bool ServerIsOpen() { return Connection != nullptr; }

void OpenServer(const std::string& Title) {
  if (!Connection) new TXConnection(Title);  // which sets Connection once whole
}

void CloseServer() { delete Connection; }
