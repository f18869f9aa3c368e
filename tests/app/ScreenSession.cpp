#include "ScreenSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Graphics.h"
#include "PlotFigure.h"

extern char** environ;

namespace {

// Windows come and go while a test looks at them (frames, the error box); a
// request about one that has just gone is no failure of the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::string Hex(std::uint32_t Rgb) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "%06X", Rgb);
  return Text;
}

// Whether Program is on the PATH.
bool Installed(const std::string& Program) {
  const char* Path = std::getenv("PATH");
  std::istringstream Dirs(Path ? Path : "");
  for (std::string Dir; std::getline(Dirs, Dir, ':');)
    if (!Dir.empty() && access((Dir + "/" + Program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Limit,
               std::chrono::milliseconds Interval) {
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  for (;;) {
    if (Condition()) return true;
    if (std::chrono::steady_clock::now() >= Deadline) return false;
    std::this_thread::sleep_for(Interval);
  }
}

// ---- scratch folder -------------------------------------------------------------

TTempDir::TTempDir() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "parabola-screen-XXXXXX").string();
  if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
  FPath = Pattern;
}

TTempDir::~TTempDir() {
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

// ---- processes ------------------------------------------------------------------

TProcess::TProcess(const std::vector<std::string>& Argv, const TEnvChanges& Env, const std::string& LogStem,
                   const std::string& WorkDir)
    : OutPath(LogStem + ".out"), ErrPath(LogStem + ".err") {
  std::map<std::string, std::string> Vars;
  for (char** E = environ; *E; ++E) {
    std::string Entry = *E;
    auto Eq = Entry.find('=');
    if (Eq != std::string::npos) Vars[Entry.substr(0, Eq)] = Entry.substr(Eq + 1);
  }
  // Whatever compositor the session that runs the tests may have stays out:
  // a test that wants one names its own.
  Vars.erase("WAYLAND_DISPLAY");
  Vars.erase("WAYLAND_SOCKET");
  for (const auto& [Name, Value] : Env) {
    if (Value)
      Vars[Name] = *Value;
    else
      Vars.erase(Name);
  }
  std::vector<std::string> EnvText;
  for (const auto& [Name, Value] : Vars) EnvText.push_back(Name + "=" + Value);
  std::vector<char*> EnvPtrs, ArgPtrs;
  for (std::string& S : EnvText) EnvPtrs.push_back(S.data());
  EnvPtrs.push_back(nullptr);
  std::vector<std::string> Args = Argv;
  for (std::string& S : Args) ArgPtrs.push_back(S.data());
  ArgPtrs.push_back(nullptr);

  // Everything the child needs is ready before the fork: after it, only calls
  // that are safe there.
  const int OutFd = open(OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int ErrFd = open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int NullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (OutFd < 0 || ErrFd < 0 || NullFd < 0) throw std::runtime_error("cannot open the logs in " + LogStem);
  const pid_t Parent = getpid();
  FPid = fork();
  if (FPid == 0) {
    // A group of its own, so that stopping it stops whatever it started too;
    // and stopped with the test even when the test is killed outright.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != Parent) _exit(127);
    dup2(NullFd, 0);
    dup2(OutFd, 1);
    dup2(ErrFd, 2);
    if (!WorkDir.empty() && chdir(WorkDir.c_str()) != 0) _exit(127);
    execvpe(ArgPtrs[0], ArgPtrs.data(), EnvPtrs.data());
    _exit(127);
  }
  close(OutFd);
  close(ErrFd);
  close(NullFd);
  if (FPid < 0) throw std::runtime_error("cannot start " + Argv[0] + ": " + std::strerror(errno));
  // Also from here, so that a Stop() right away finds the group.
  setpgid(FPid, FPid);
}

TProcess::~TProcess() { Stop(); }

std::optional<int> TProcess::WaitForExit(std::chrono::milliseconds Limit, std::chrono::milliseconds Interval) {
  WaitUntil([this] { return !Running(); }, Limit, Interval);
  return ExitCode;
}

bool TProcess::Running() {
  if (ExitCode) return false;
  int Raw = 0;
  pid_t R = waitpid(FPid, &Raw, WNOHANG);
  if (R == 0) return true;
  if (R == FPid)
    ExitCode = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw);
  else
    ExitCode = -1;  // not ours to wait for any more
  return false;
}

void TProcess::Stop() {
  // Once reaped, its group number may belong to someone else: leave it alone.
  if (!Running()) return;
  kill(-FPid, SIGTERM);
  if (WaitUntil([this] { return !Running(); }, 3s)) return;
  kill(-FPid, SIGKILL);
  int Raw = 0;
  waitpid(FPid, &Raw, 0);
  ExitCode = 128 + SIGKILL;
}

std::string TProcess::Stdout() const { return ReadFile(OutPath); }
std::string TProcess::Stderr() const { return ReadFile(ErrPath); }

std::vector<std::string> ProgramCommand(const std::vector<std::string>& Argv) {
  const char* Wrapper = std::getenv("SCREEN_PROGRAM_WRAPPER");
  if (!Wrapper || !*Wrapper) return Argv;
  std::vector<std::string> Command{Wrapper};
  Command.insert(Command.end(), Argv.begin(), Argv.end());
  return Command;
}

bool ProgramsWrapped() {
  const char* Wrapper = std::getenv("SCREEN_PROGRAM_WRAPPER");
  return Wrapper && *Wrapper;
}

// ---- pictures -------------------------------------------------------------------

std::string ToString(TWindowManager Wm) {
  switch (Wm) {
    case TWindowManager::Bare: return "NoWindowManager";
    case TWindowManager::Openbox: return "Openbox";
    case TWindowManager::Fluxbox: return "Fluxbox";
    case TWindowManager::KWin: return "KWin";
  }
  return "?";
}

std::string ToString(const TRect& R) {
  return std::to_string(R.W) + "x" + std::to_string(R.H) + "+" + std::to_string(R.X) + "+" + std::to_string(R.Y);
}

TImage Ink(const TImage& Image, std::uint32_t Background) {
  int Left = Image.W, Right = -1, Top = Image.H, Bottom = -1;
  for (int Y = 0; Y < Image.H; ++Y)
    for (int X = 0; X < Image.W; ++X)
      if (Image.At(X, Y) != Background) {
        Left = std::min(Left, X), Right = std::max(Right, X);
        Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
      }
  if (Right < 0) return {};
  TImage Cut{Right - Left + 1, Bottom - Top + 1, {}};
  for (int Y = Top; Y <= Bottom; ++Y)
    for (int X = Left; X <= Right; ++X) Cut.Rgb.push_back(Image.At(X, Y));
  return Cut;
}

std::string Differences(const TImage& Actual, const TImage& Expected, const TRect& Skip) {
  if (Actual.W != Expected.W || Actual.H != Expected.H)
    return "size " + std::to_string(Actual.W) + "x" + std::to_string(Actual.H) + ", expected " +
           std::to_string(Expected.W) + "x" + std::to_string(Expected.H);
  int Count = 0;
  std::string First;
  for (int Y = 0; Y < Actual.H; ++Y)
    for (int X = 0; X < Actual.W; ++X) {
      if (Skip.Contains(X, Y) || Actual.At(X, Y) == Expected.At(X, Y)) continue;
      if (++Count <= 6)
        First += " (" + std::to_string(X) + "," + std::to_string(Y) + ") is " + Hex(Actual.At(X, Y)) + " not " +
                 Hex(Expected.At(X, Y)) + ";";
    }
  if (!Count) return "";
  return std::to_string(Count) + " pixels differ:" + First;
}

std::uint32_t ScreenRgb(std::int32_t Color) {
  std::uint32_t Bgr = ColorToRGB(Color);
  return ((Bgr & 0xFF) << 16) | (Bgr & 0xFF00) | ((Bgr >> 16) & 0xFF);
}

TImage ExpectedClient(int Width, int Height, bool Plotted) {
  TBitmapCanvas Canvas(Width, Height, clBtnFace);
  if (Plotted) PlotFigure(Canvas);
  TImage Image{Width, Height, std::vector<std::uint32_t>(static_cast<std::size_t>(Width * Height))};
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) Image.At(X, Y) = ScreenRgb(Canvas.Pixels(X, Y));
  return Image;
}

// ---- the screen -----------------------------------------------------------------

std::unique_ptr<TProcess> StartXvfb(const std::vector<std::string>& Extra, const std::string& LogStem,
                                    std::string& DisplayName) {
  // Xvfb picks a free display number itself and writes it down this pipe once
  // it takes connections: no guessing, no clash with other tests.
  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  fcntl(Fds[1], F_SETFD, 0);  // the writing end goes to Xvfb
  std::vector<std::string> Argv{"Xvfb", "-displayfd", std::to_string(Fds[1]), "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp", "-noreset", "-dpi", "96"};
  Argv.insert(Argv.end(), Extra.begin(), Extra.end());
  auto Xvfb = std::make_unique<TProcess>(Argv, TEnvChanges{}, LogStem);
  close(Fds[1]);
  std::string Number;
  const auto Deadline = std::chrono::steady_clock::now() + WaitLimit;
  while (Number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < Deadline) {
    pollfd P{Fds[0], POLLIN, 0};
    if (poll(&P, 1, 100) <= 0) continue;
    char Buffer[16];
    ssize_t N = read(Fds[0], Buffer, sizeof Buffer);
    if (N <= 0) break;
    Number.append(Buffer, static_cast<std::size_t>(N));
  }
  close(Fds[0]);
  if (Number.find('\n') == std::string::npos)
    throw std::runtime_error("Xvfb did not start: " + Xvfb->Stderr());
  DisplayName = ":" + Number.substr(0, Number.find('\n'));
  return Xvfb;
}

TScreen::TScreen(TWindowManager AWm, const std::vector<std::string>& XvfbExtra) : Wm(AWm) {
  XSetErrorHandler(IgnoreXError);
  Xvfb = StartXvfb(XvfbExtra, Temp.Path() + "/xvfb", FDisplayName);
  FDpy = XOpenDisplay(FDisplayName.c_str());
  if (!FDpy) throw std::runtime_error("cannot open the test's own display " + FDisplayName);
  int Event, Error, Major, Minor;
  if (!XTestQueryExtension(FDpy, &Event, &Error, &Major, &Minor))
    throw std::runtime_error("the X server has no XTest");
  // Each with its settings and caches in the test's own folder: the user's stay out of it.
  const std::string Home = Temp.Path() + "/home";
  std::filesystem::create_directories(Home);
  std::filesystem::permissions(Home, std::filesystem::perms::owner_all);
  const TEnvChanges Private{{"HOME", Home},
                            {"XDG_CONFIG_HOME", Home},
                            {"XDG_CACHE_HOME", Home},
                            {"XDG_DATA_HOME", Home},
                            {"XDG_RUNTIME_DIR", Home}};
  switch (Wm) {
    case TWindowManager::Bare: break;
    case TWindowManager::Openbox: StartOpenbox(); break;
    case TWindowManager::Fluxbox: {
      // Its style would set a wallpaper through a helper that, failing here,
      // puts up a message window of its own: the root stays as it is.
      std::filesystem::create_directories(Home + "/.fluxbox");
      std::ofstream(Home + "/.fluxbox/overlay") << "background: none\n";
      StartWindowManager({"fluxbox"}, Private);
      break;
    }
    case TWindowManager::KWin: {
      // Headless: no compositing (Xvfb has no GL to give it), Qt on this X
      // display, and a session bus of its own that goes with it.
      TEnvChanges Env = Private;
      Env.insert(Env.end(), {{"KWIN_COMPOSE", "N"}, {"QT_QPA_PLATFORM", "xcb"}});
      StartWindowManager({"dbus-run-session", "--", "kwin_x11"}, Env);
      break;
    }
  }
}

TScreen::~TScreen() {
  // The window manager first, while the server it talks to is still there.
  WindowManager.reset();
  if (FDpy) XCloseDisplay(FDpy);
  Xvfb.reset();
}

void TScreen::KillServer(int Signal) {
  XCloseDisplay(FDpy);
  FDpy = nullptr;
  kill(Xvfb->Pid(), Signal);
  if (!Xvfb->WaitForExit(WaitLimit, 1ms)) throw std::runtime_error("the X server outlived its kill");
}

bool TScreen::Managed() {
  XWindowAttributes Root;
  if (!XGetWindowAttributes(FDpy, DefaultRootWindow(FDpy), &Root) || !(Root.all_event_masks & SubstructureRedirectMask))
    return false;
  std::vector<long> Check = CardinalProperty(DefaultRootWindow(FDpy), "_NET_SUPPORTING_WM_CHECK");
  return Check.size() == 1 && CardinalProperty(static_cast<Window>(Check[0]), "_NET_SUPPORTING_WM_CHECK") == Check;
}

void TScreen::StartWindowManager(const std::vector<std::string>& Argv, const TEnvChanges& Env) {
  TEnvChanges All{{"DISPLAY", FDisplayName}};
  All.insert(All.end(), Env.begin(), Env.end());
  for (const std::string& Program : Argv)
    if (Program != "--" && !Installed(Program))
      throw TWindowManagerMissing(Program + " is not installed (scripts/deps.sh test installs it)");
  WindowManager = std::make_unique<TProcess>(Argv, All, Temp.Path() + "/wm");
  if (!WaitUntil([&] { return Managed() || !WindowManager->Running(); }) || !Managed())
    throw std::runtime_error(Argv.back() + " did not start: " + WindowManager->Stderr());
}

void TScreen::StartOpenbox() {
  // Its settings and caches in the test's own folder: the user's stay out of it.
  const std::string Home = Temp.Path() + "/openbox";
  std::filesystem::create_directories(Home);
  WindowManager = std::make_unique<TProcess>(
      std::vector<std::string>{"openbox", "--sm-disable"},
      std::vector<std::pair<std::string, std::optional<std::string>>>{
          {"DISPLAY", FDisplayName}, {"XDG_CONFIG_HOME", Home}, {"XDG_CACHE_HOME", Home}, {"XDG_DATA_HOME", Home}},
      Temp.Path() + "/openbox");
  // Ready once its check window stands and it lists the frame-extents request,
  // which the program asks about as it creates its window.
  Atom Wanted = A("_NET_REQUEST_FRAME_EXTENTS");
  bool Ready = WaitUntil([&] {
    std::vector<long> Check = CardinalProperty(DefaultRootWindow(FDpy), "_NET_SUPPORTING_WM_CHECK");
    if (Check.size() != 1) return false;
    Atom Type;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    bool Found = false;
    if (XGetWindowProperty(FDpy, DefaultRootWindow(FDpy), A("_NET_SUPPORTED"), 0, 4096, False, XA_ATOM, &Type,
                           &Format, &Count, &After, &Data) == Success &&
        Data) {
      auto* Atoms = reinterpret_cast<Atom*>(Data);
      for (unsigned long I = 0; I < Count; ++I) Found = Found || Atoms[I] == Wanted;
      XFree(Data);
    }
    return Found;
  });
  if (!Ready) throw std::runtime_error("openbox did not start: " + WindowManager->Stderr());

  // It names itself before it takes requests: one sent too early is lost, and a
  // program that came then would wait in vain for its frame. So ask until it answers.
  Window Probe = XCreateSimpleWindow(FDpy, DefaultRootWindow(FDpy), 0, 0, 10, 10, 0, 0, 0);
  XEvent Request{};
  Request.xclient.type = ClientMessage;
  Request.xclient.window = Probe;
  Request.xclient.message_type = Wanted;
  Request.xclient.format = 32;
  bool Answered = WaitUntil([&] {
    if (CardinalProperty(Probe, "_NET_FRAME_EXTENTS").size() == 4) return true;
    XSendEvent(FDpy, DefaultRootWindow(FDpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &Request);
    XSync(FDpy, False);
    return false;
  });
  XDestroyWindow(FDpy, Probe);
  XSync(FDpy, False);
  if (!Answered) throw std::runtime_error("openbox does not answer: " + WindowManager->Stderr());
}

int TScreen::Width() const { return DisplayWidth(FDpy, DefaultScreen(FDpy)); }
int TScreen::Height() const { return DisplayHeight(FDpy, DefaultScreen(FDpy)); }

Atom TScreen::A(const char* Name) { return XInternAtom(FDpy, Name, False); }

std::unique_ptr<TProcess> TScreen::Start(const std::vector<std::string>& Argv, const TEnvChanges& Env,
                                         const std::string& WorkDir) {
  static int Started = 0;
  std::string Stem = Temp.Path() + "/program" + std::to_string(++Started);
  TEnvChanges All{{"DISPLAY", FDisplayName}};
  All.insert(All.end(), Env.begin(), Env.end());
  return std::make_unique<TProcess>(ProgramCommand(Argv), All, Stem, WorkDir);
}

std::unique_ptr<TProcess> TScreen::StartHelper(const std::vector<std::string>& Argv) {
  static int Started = 0;
  std::string Stem = Temp.Path() + "/helper" + std::to_string(++Started);
  return std::make_unique<TProcess>(Argv, TEnvChanges{{"DISPLAY", FDisplayName}}, Stem);
}

std::vector<Window> TScreen::Children(Window W) {
  Window Root, Parent, *Kids = nullptr;
  unsigned Count = 0;
  std::vector<Window> Result;
  if (XQueryTree(FDpy, W, &Root, &Parent, &Kids, &Count) && Kids) {
    Result.assign(Kids, Kids + Count);
    XFree(Kids);
  }
  return Result;
}

std::string TScreen::Name(Window W) {
  char* Text = nullptr;
  std::string Result;
  if (XFetchName(FDpy, W, &Text) && Text) {
    Result = Text;
    XFree(Text);
  }
  return Result;
}

Window TScreen::FindWindow(const std::string& WindowName) {
  std::vector<Window> Pending = Children(DefaultRootWindow(FDpy));
  while (!Pending.empty()) {
    Window W = Pending.back();
    Pending.pop_back();
    if (Name(W) == WindowName) return W;
    for (Window Kid : Children(W)) Pending.push_back(Kid);
  }
  return 0;
}

Window TScreen::WaitForWindow(const std::string& WindowName) {
  Window Found = 0;
  WaitUntil([&] {
    Found = FindWindow(WindowName);
    return Found && Viewable(Found);
  });
  return Found && Viewable(Found) ? Found : 0;
}

std::string TScreen::Utf8Property(Window W, const char* Property) {
  Atom Type;
  int Format;
  unsigned long Count, After;
  unsigned char* Data = nullptr;
  std::string Result;
  if (XGetWindowProperty(FDpy, W, A(Property), 0, 4096, False, A("UTF8_STRING"), &Type, &Format, &Count, &After,
                         &Data) == Success &&
      Data) {
    if (Format == 8) Result.assign(reinterpret_cast<char*>(Data), Count);
    XFree(Data);
  }
  return Result;
}

std::vector<long> TScreen::CardinalProperty(Window W, const char* Property) {
  Atom Type;
  int Format;
  unsigned long Count, After;
  unsigned char* Data = nullptr;
  std::vector<long> Result;
  if (XGetWindowProperty(FDpy, W, A(Property), 0, 1 << 16, False, AnyPropertyType, &Type, &Format, &Count, &After,
                         &Data) == Success &&
      Data) {
    if (Format == 32) Result.assign(reinterpret_cast<long*>(Data), reinterpret_cast<long*>(Data) + Count);
    XFree(Data);
  }
  return Result;
}

std::vector<std::string> TScreen::AtomProperty(Window W, const char* Property) {
  std::vector<std::string> Names;
  for (long Value : CardinalProperty(W, Property)) {
    char* Text = XGetAtomName(FDpy, static_cast<Atom>(Value));
    if (Text) {
      Names.emplace_back(Text);
      XFree(Text);
    }
  }
  return Names;
}

std::pair<std::string, std::string> TScreen::Class(Window W) {
  XClassHint Hint{};
  std::pair<std::string, std::string> Result;
  if (XGetClassHint(FDpy, W, &Hint)) {
    if (Hint.res_name) Result.first = Hint.res_name;
    if (Hint.res_class) Result.second = Hint.res_class;
    XFree(Hint.res_name);
    XFree(Hint.res_class);
  }
  return Result;
}

Window TScreen::TransientFor(Window W) {
  Window For = 0;
  return XGetTransientForHint(FDpy, W, &For) ? For : 0;
}

long TScreen::WmState(Window W) {
  std::vector<long> State = CardinalProperty(W, "WM_STATE");
  return State.empty() ? -1 : State[0];
}

bool TScreen::Viewable(Window W) {
  XWindowAttributes Attr;
  return XGetWindowAttributes(FDpy, W, &Attr) && Attr.map_state == IsViewable;
}

Window TScreen::Focus() {
  Window W;
  int Revert;
  XGetInputFocus(FDpy, &W, &Revert);
  return W;
}

TRect TScreen::ClientRect(Window W) {
  XWindowAttributes Attr;
  if (!XGetWindowAttributes(FDpy, W, &Attr)) return {};
  int X = 0, Y = 0;
  Window Child;
  XTranslateCoordinates(FDpy, W, DefaultRootWindow(FDpy), 0, 0, &X, &Y, &Child);
  return {X, Y, Attr.width, Attr.height};
}

std::vector<long> TScreen::FrameExtents(Window W) {
  std::vector<long> Extents = CardinalProperty(W, "_NET_FRAME_EXTENTS");
  if (Extents.size() != 4) Extents.assign(4, 0);
  return Extents;
}

TRect TScreen::OuterRect(Window W) {
  TRect R = ClientRect(W);
  std::vector<long> E = FrameExtents(W);
  return {R.X - static_cast<int>(E[0]), R.Y - static_cast<int>(E[2]), R.W + static_cast<int>(E[0] + E[1]),
          R.H + static_cast<int>(E[2] + E[3])};
}

TImage TScreen::Capture(const TRect& R) {
  TImage Image{R.W, R.H, std::vector<std::uint32_t>(static_cast<std::size_t>(R.W * R.H), 0)};
  XImage* X = XGetImage(FDpy, DefaultRootWindow(FDpy), R.X, R.Y, static_cast<unsigned>(R.W),
                        static_cast<unsigned>(R.H), AllPlanes, ZPixmap);
  if (!X) return Image;
  // Xvfb's 24-bit screen comes as 32-bit words in our own byte order: read them
  // straight, as some tests look at thousands of pictures.
  const int OwnOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  Visual* Vis = DefaultVisual(FDpy, DefaultScreen(FDpy));
  if (Vis->c_class != TrueColor) {
    // Pixels are colour map cells: look each one up once.
    std::map<unsigned long, std::uint32_t> Seen;
    for (int Y = 0; Y < R.H; ++Y)
      for (int Col = 0; Col < R.W; ++Col) Seen[XGetPixel(X, Col, Y)] = 0;
    std::vector<XColor> Cells;
    for (const auto& [Pixel, Rgb] : Seen) Cells.push_back(XColor{Pixel, 0, 0, 0, 0, 0});
    XQueryColors(FDpy, DefaultColormap(FDpy, DefaultScreen(FDpy)), Cells.data(), static_cast<int>(Cells.size()));
    for (const XColor& C : Cells)
      Seen[C.pixel] = (static_cast<std::uint32_t>(C.red >> 8) << 16) | (static_cast<std::uint32_t>(C.green >> 8) << 8) |
                      static_cast<std::uint32_t>(C.blue >> 8);
    for (int Y = 0; Y < R.H; ++Y)
      for (int Col = 0; Col < R.W; ++Col) Image.At(Col, Y) = Seen[XGetPixel(X, Col, Y)];
    XDestroyImage(X);
    return Image;
  }
  const bool Native = X->bits_per_pixel == 32 && X->byte_order == OwnOrder && R.W > 0;
  for (int Y = 0; Y < R.H; ++Y) {
    if (Native) {
      const char* Row = X->data + static_cast<std::ptrdiff_t>(Y) * X->bytes_per_line;
      std::memcpy(&Image.At(0, Y), Row, static_cast<std::size_t>(R.W) * 4);
      for (int Col = 0; Col < R.W; ++Col) Image.At(Col, Y) &= 0xFFFFFF;
    } else {
      for (int Col = 0; Col < R.W; ++Col)
        Image.At(Col, Y) = static_cast<std::uint32_t>(XGetPixel(X, Col, Y) & 0xFFFFFF);
    }
  }
  XDestroyImage(X);
  return Image;
}

// ---- input ----------------------------------------------------------------------

void TScreen::MovePointer(int X, int Y) {
  XTestFakeMotionEvent(FDpy, -1, X, Y, CurrentTime);
  XSync(FDpy, False);
}

void TScreen::PressButtonAt(int X, int Y) {
  MovePointer(X, Y);
  XTestFakeButtonEvent(FDpy, 1, True, CurrentTime);
  XSync(FDpy, False);
}

void TScreen::ReleaseButtonAt(int X, int Y) {
  MovePointer(X, Y);
  XTestFakeButtonEvent(FDpy, 1, False, CurrentTime);
  XSync(FDpy, False);
  // openbox holds each press in the client area until it has looked at it, and
  // a press that comes while it still holds one may be lost: no hand is that
  // quick, so wait until nobody holds the pointer before going on.
  WaitUntil([this] {
    Window Root = DefaultRootWindow(FDpy);
    if (XGrabPointer(FDpy, Root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != GrabSuccess)
      return false;
    XUngrabPointer(FDpy, CurrentTime);
    XSync(FDpy, False);
    return true;
  });
}

void TScreen::Click(int X, int Y) {
  PressButtonAt(X, Y);
  ReleaseButtonAt(X, Y);
}

void TScreen::KeyDown(unsigned long Sym) {
  XTestFakeKeyEvent(FDpy, XKeysymToKeycode(FDpy, Sym), True, CurrentTime);
  XSync(FDpy, False);
}

void TScreen::KeyUp(unsigned long Sym) {
  XTestFakeKeyEvent(FDpy, XKeysymToKeycode(FDpy, Sym), False, CurrentTime);
  XSync(FDpy, False);
}

void TScreen::Key(unsigned long Sym) {
  KeyDown(Sym);
  KeyUp(Sym);
}

// ---- window-manager actions -----------------------------------------------------

namespace {
void SendToRoot(Display* Dpy, Window W, Atom Type, std::initializer_list<long> Data) {
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = W;
  E.xclient.message_type = Type;
  E.xclient.format = 32;
  int I = 0;
  for (long Value : Data) E.xclient.data.l[I++] = Value;
  XSendEvent(Dpy, DefaultRootWindow(Dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &E);
  XSync(Dpy, False);
}
constexpr long FromPager = 2;  // the source a task bar or pager gives
}  // namespace

void TScreen::GiveFocus(Window W) {
  if (Wm == TWindowManager::Bare)
    XSetInputFocus(FDpy, W, RevertToPointerRoot, CurrentTime);
  else
    SendToRoot(FDpy, W, A("_NET_ACTIVE_WINDOW"), {FromPager, CurrentTime, 0});
  XSync(FDpy, False);
}

void TScreen::Iconify(Window W) {
  if (Wm == TWindowManager::Bare)
    XUnmapWindow(FDpy, W);
  else
    SendToRoot(FDpy, W, A("WM_CHANGE_STATE"), {IconicState});
  XSync(FDpy, False);
}

void TScreen::Restore(Window W) {
  if (Wm == TWindowManager::Bare)
    XMapWindow(FDpy, W);
  else
    SendToRoot(FDpy, W, A("_NET_ACTIVE_WINDOW"), {FromPager, CurrentTime, 0});
  XSync(FDpy, False);
}

void TScreen::Resize(Window W, int ClientWidth, int ClientHeight) {
  if (Wm == TWindowManager::Bare) {
    XResizeWindow(FDpy, W, static_cast<unsigned>(ClientWidth), static_cast<unsigned>(ClientHeight));
  } else {
    // Width and height given, from a pager, keeping the window's gravity.
    constexpr long WidthAndHeight = (1L << 10) | (1L << 11), Source = FromPager << 12;
    SendToRoot(FDpy, W, A("_NET_MOVERESIZE_WINDOW"), {WidthAndHeight | Source, 0, 0, ClientWidth, ClientHeight});
  }
  XSync(FDpy, False);
}

void TScreen::SendDeleteWindow(Window W) {
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = W;
  E.xclient.message_type = A("WM_PROTOCOLS");
  E.xclient.format = 32;
  E.xclient.data.l[0] = static_cast<long>(A("WM_DELETE_WINDOW"));
  E.xclient.data.l[1] = CurrentTime;
  XSendEvent(FDpy, W, False, NoEventMask, &E);
  XSync(FDpy, False);
}

int ListenAsDisplay(int First, std::string& Name) {
  Name.clear();
  const int Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  for (int N = First; Fd >= 0 && N < First + 300; ++N) {
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(static_cast<std::uint16_t>(6000 + N));
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0 && listen(Fd, 8) == 0) {
      Name = "127.0.0.1:" + std::to_string(N);
      return Fd;
    }
  }
  if (Fd >= 0) close(Fd);
  return -1;
}
