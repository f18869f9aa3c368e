// The program on unusual displays and in unusual surroundings: screens of 8
// bits and of DirectColor, a full colour map, fonts without the caption's
// letters or no fonts at all, densities far off, window-manager properties of
// the wrong format, a server that never answers, and too few or closed
// descriptors.

#include <X11/Xatom.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "ScreenTest.h"
// After gtest: X's macros would spoil its names.
#include "FontConfigFile.h"

#include "Graphics.h"

namespace {

constexpr TRect StoredOuter{219, 130, 456, 426};

// The inside of the button, where only its caption and focus mark are.
TImage ButtonInside(TScreen& Screen, const TRect& Client, const TRect& Button) {
  return Screen.Capture({Client.X + Button.X + 5, Client.Y + Button.Y + 5, Button.W - 10, Button.H - 10});
}

bool Dark(std::uint32_t Rgb) { return (Rgb >> 16) < 0x80 && ((Rgb >> 8) & 0xFF) < 0x80 && (Rgb & 0xFF) < 0x80; }

enum class TEdges { Smooth, Sharp };  // Sharp: every pixel text or face, as core requests draw

// Eight dark letters on the face: a line of separate glyphs of a small font's
// height, not a bar and not a row of dots.
testing::AssertionResult LooksLikeTheCaption(const TImage& Inside, TEdges Edges,
                                             std::uint32_t Face = ScreenRgb(clBtnFace)) {
  const std::uint32_t Text = ScreenRgb(clWindowText);
  if (Edges == TEdges::Sharp)
    for (std::uint32_t Rgb : Inside.Rgb)
      if (Rgb != Text && Rgb != Face)
        return testing::AssertionFailure() << "a colour neither text nor face: " << std::hex << Rgb;
  TImage Cut = Ink(Inside, Face);
  if (Cut.W == 0) return testing::AssertionFailure() << "no caption";
  long Count = std::count_if(Cut.Rgb.begin(), Cut.Rgb.end(), Dark);
  int Gaps = 0;  // columns without ink after inked ones: the spaces between letters
  for (int X = 1; X < Cut.W; ++X) {
    auto Empty = [&](int Col) {
      for (int Y = 0; Y < Cut.H; ++Y)
        if (Dark(Cut.At(Col, Y))) return false;
      return true;
    };
    Gaps += Empty(X) && !Empty(X - 1);
  }
  if (Cut.W < 35 || Cut.H < 6 || Cut.H > 14 || Count * 10 > Cut.W * Cut.H * 6 || Gaps < 5)
    return testing::AssertionFailure() << "ink " << Cut.W << "x" << Cut.H << ", " << Count << " pixels, " << Gaps
                                       << " gaps between letters";
  return testing::AssertionSuccess();
}

class DisplayFixture : public TScreenFixture {
protected:
  TFormOnScreen OpenParabola(const TEnvChanges& Env = {}) { return Open({PARABOLA_PATH}, "Form1", Env); }
  TImage Caption(const TFormOnScreen& F) { return ButtonInside(*Screen, ClientArea(F), F.Button); }
  // The bevel shows before the caption: wait for it as a user would see it.
  testing::AssertionResult CaptionLooksRight(const TFormOnScreen& F, TEdges Edges,
                                             std::uint32_t Face = ScreenRgb(clBtnFace)) {
    testing::AssertionResult Result = testing::AssertionFailure();
    WaitUntil([&] { return bool(Result = LooksLikeTheCaption(Caption(F), Edges, Face)); });
    return Result;
  }
  void SetRootProperty(const char* Name, Atom Type, int Format, const void* Data, int Count) {
    XChangeProperty(Screen->Dpy(), DefaultRootWindow(Screen->Dpy()), XInternAtom(Screen->Dpy(), Name, False), Type,
                    Format, PropModeReplace, static_cast<const unsigned char*>(Data), Count);
    XSync(Screen->Dpy(), False);
  }
};

// ---- window-manager properties in the wrong format ---------------------------------

struct TPropertyCase {
  const char* Name;
  int RootCheckFormat, SelfCheckFormat, SupportedFormat;  // 32 as the hints say
};
void PrintTo(const TPropertyCase& Case, std::ostream* Out) { *Out << Case.Name; }
constexpr TPropertyCase PropertyCases[] = {
    {"CheckOnTheRootIn8Bits", 8, 32, 32},
    {"CheckOnTheRootIn16Bits", 16, 32, 32},
    {"CheckOnItselfIn8Bits", 32, 8, 32},
    {"SupportedIn16Bits", 32, 32, 16},
    {"SupportedIn8Bits", 32, 32, 8},
};

class OddProperties : public DisplayFixture, public testing::WithParamInterface<TPropertyCase> {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
};

// Another client leaves them as it likes; the program reads only what is there
// (the sanitized build fails on any read past them) and goes on as without a
// window manager.
TEST_P(OddProperties, AreReadNoFurtherThanTheyGoAndCountForNothing) {
  const TPropertyCase& Case = GetParam();
  Display* Dpy = Screen->Dpy();
  const Window Check = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), -10, -10, 1, 1, 0, 0, 0);
  // Each in its format: one item, or many for the list, so that reading them as
  // longs would run far past the end.
  auto Set = [&](Window On, const char* Name, Atom Type, int Format, long Value, int Count) {
    std::vector<unsigned char> Bytes(static_cast<std::size_t>(Count) * 8, 0);
    if (Format == 32)
      for (int I = 0; I < Count; ++I) reinterpret_cast<long*>(Bytes.data())[I] = Value;
    else
      std::fill(Bytes.begin(), Bytes.end(), static_cast<unsigned char>(Value));
    XChangeProperty(Dpy, On, XInternAtom(Dpy, Name, False), Type, Format, PropModeReplace, Bytes.data(), Count);
  };
  Set(DefaultRootWindow(Dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, Case.RootCheckFormat, static_cast<long>(Check), 1);
  Set(Check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, Case.SelfCheckFormat, static_cast<long>(Check), 1);
  Set(DefaultRootWindow(Dpy), "_NET_SUPPORTED", XA_ATOM, Case.SupportedFormat,
      static_cast<long>(XInternAtom(Dpy, "_NET_REQUEST_FRAME_EXTENTS", False)), 64);
  XSync(Dpy, False);

  TFormOnScreen F = OpenParabola();
  EXPECT_EQ(ClientArea(F), StoredOuter);
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_EQ(F.Process->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Screen, OddProperties, testing::ValuesIn(PropertyCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- fonts ------------------------------------------------------------------------

const std::string SystemFonts = "<include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n";
// Cabin has no Cyrillic letters.
const std::string PreferCabin = SystemFonts +
                                "<alias binding=\"strong\"><family>sans-serif</family>"
                                "<prefer><family>Cabin</family></prefer></alias>\n";

class Fonts : public DisplayFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
};

// The letters come from a font that has them, just as they do where the
// preferred font has them itself.
TEST_F(Fonts, CaptionInCyrillicWhenThePreferredFontIsLatinOnly) {
  TTempDir Dir;
  const std::string CabinFirst = WriteFontConfig(Dir, PreferCabin);
  ASSERT_EQ(FamilyUnder(CabinFirst), "Cabin") << "the configuration must prefer Cabin for this test to mean anything";

  TFormOnScreen Plain = OpenParabola({{"LANG", "C.UTF-8"}});
  ASSERT_TRUE(CaptionLooksRight(Plain, TEdges::Smooth));
  const TImage Expected = Ink(Caption(Plain), ScreenRgb(clBtnFace));
  ASSERT_EQ(CloseAndWait(Plain), std::optional<int>(0));

  TFormOnScreen F = OpenParabola({{"LANG", "C.UTF-8"}, {"FONTCONFIG_FILE", CabinFirst}});
  TImage Drawn;
  WaitUntil([&] { return (Drawn = Ink(Caption(F), ScreenRgb(clBtnFace))).Rgb == Expected.Rgb; });
  EXPECT_EQ(Drawn.W, Expected.W);
  EXPECT_EQ(Drawn.H, Expected.H);
  EXPECT_EQ(Differences(Drawn, Expected), "");
  EXPECT_EQ(F.Process->Stderr().find("no installed font"), std::string::npos) << F.Process->Stderr();
}

// No installed font has the caption's letters: they show as boxes, and the
// program says so in one line instead of leaving the user to guess.
TEST_F(Fonts, NoneWithTheCaptionsLettersSaysSoInOneLine) {
  TTempDir Dir;
  const std::string CabinOnly = WriteFontConfig(
      Dir, "<dir>/usr/share/fonts/opentype/cabin</dir>\n<cachedir>" + Dir.Path() + "/cache</cachedir>\n");
  ASSERT_EQ(FamilyUnder(CabinOnly), "Cabin") << "Cabin alone must be installed for this test to mean anything";
  TFormOnScreen F = OpenParabola({{"FONTCONFIG_FILE", CabinOnly}});
  ASSERT_EQ(CloseAndWait(F), std::optional<int>(0));
  const std::string Said = F.Process->Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_EQ(Said.rfind("parabola: no installed font has the characters", 0), 0u) << Said;
  for (const char* Letter : {"U+0440", "U+0438", "U+0441", "U+043E", "U+0432", "U+0430", "U+0442", "U+044C"})
    EXPECT_NE(Said.find(Letter), std::string::npos) << Letter << " not named: " << Said;
}

// Nothing to draw text with: one line before any window shows, naming what
// fontconfig looked for.
TEST_F(Fonts, NoneInstalledSaysSoBeforeAnyWindowShows) {
  TTempDir Dir;
  Display* Dpy = Screen->Dpy();
  XSelectInput(Dpy, DefaultRootWindow(Dpy), SubstructureNotifyMask);
  XSync(Dpy, False);
  std::unique_ptr<TProcess> P = Screen->Start({PARABOLA_PATH}, {{"FONTCONFIG_FILE", WriteFontConfig(Dir, "")}});
  std::optional<int> Code = P->WaitForExit();
  ASSERT_TRUE(Code.has_value()) << "still running";
  EXPECT_EQ(*Code, 1);
  const std::string Said = P->Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_NE(Said.find("no usable font is installed"), std::string::npos) << Said;
  EXPECT_NE(Said.find("MS Sans Serif"), std::string::npos) << "names what was looked for: " << Said;
  XSync(Dpy, False);
  int Mapped = 0;
  while (XPending(Dpy)) {
    XEvent E;
    XNextEvent(Dpy, &E);
    Mapped += E.type == MapNotify;
  }
  EXPECT_EQ(Mapped, 0) << "a window showed";
  XSelectInput(Dpy, DefaultRootWindow(Dpy), NoEventMask);
}

// ---- screens of other kinds -----------------------------------------------------------

struct TVisualCase {
  const char* Name;
  std::vector<std::string> XvfbExtra;
};
void PrintTo(const TVisualCase& Case, std::ostream* Out) { *Out << Case.Name; }
const TVisualCase VisualCases[] = {
    {"PseudoColor8Bits", {"-screen", "0", "1024x768x8"}},
    {"DirectColor", {"-cc", "5"}},
};

class OtherVisuals : public DisplayFixture, public testing::WithParamInterface<TVisualCase> {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare, GetParam().XvfbExtra); }
};

TEST_P(OtherVisuals, ShowTheExactColoursAndALegibleCaption) {
  Visual* Vis = DefaultVisual(Screen->Dpy(), DefaultScreen(Screen->Dpy()));
  ASSERT_EQ(Vis->c_class, std::string(GetParam().Name) == "DirectColor" ? DirectColor : PseudoColor);
  TFormOnScreen F = OpenParabola();
  EXPECT_TRUE(ShowsNoFigure(F));
  EXPECT_TRUE(CaptionLooksRight(F, TEdges::Sharp));
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

INSTANTIATE_TEST_SUITE_P(Screen, OtherVisuals, testing::ValuesIn(VisualCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

class FullColourMap : public DisplayFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare, {"-screen", "0", "1024x768x8"}); }
};

// Another client has taken every free cell: each colour is the nearest the
// map holds, and the window is not black.
TEST_F(FullColourMap, GivesEveryColourItsNearest) {
  Display* Dpy = Screen->Dpy();
  const Colormap Map = DefaultColormap(Dpy, DefaultScreen(Dpy));
  const int Entries = DefaultVisual(Dpy, DefaultScreen(Dpy))->map_entries;
  // Colours spread over the cube, none of the program's own.
  std::vector<unsigned long> Taken;
  for (unsigned long Cell; XAllocColorCells(Dpy, Map, False, nullptr, 0, &Cell, 1);) Taken.push_back(Cell);
  ASSERT_GT(Taken.size(), 150u);
  for (std::size_t I = 0; I < Taken.size(); ++I) {
    XColor C{Taken[I], static_cast<unsigned short>((I * 53 % 256) * 257), static_cast<unsigned short>((I * 101 % 256) * 257),
             static_cast<unsigned short>((I * 197 % 256) * 257), DoRed | DoGreen | DoBlue, 0};
    XStoreColor(Dpy, Map, &C);
  }
  XSync(Dpy, False);

  std::vector<XColor> Cells(static_cast<std::size_t>(Entries));
  for (int I = 0; I < Entries; ++I) Cells[static_cast<std::size_t>(I)].pixel = static_cast<unsigned long>(I);
  XQueryColors(Dpy, Map, Cells.data(), Entries);
  auto Nearest = [&](std::uint32_t Rgb) {
    long Best = -1;
    std::uint32_t Found = 0;
    for (const XColor& C : Cells) {
      auto D = [](std::uint32_t Want, unsigned short Have) {
        long Diff = static_cast<long>(Want * 257) - Have;
        return Diff * Diff;
      };
      long Distance = D(Rgb >> 16, C.red) + D((Rgb >> 8) & 0xFF, C.green) + D(Rgb & 0xFF, C.blue);
      if (Best < 0 || Distance < Best)
        Best = Distance, Found = (static_cast<std::uint32_t>(C.red >> 8) << 16) |
                                 (static_cast<std::uint32_t>(C.green >> 8) << 8) | (C.blue >> 8);
    }
    return Found;
  };
  auto AsTheMapShowsIt = [&](TImage Image) {
    for (std::uint32_t& Rgb : Image.Rgb) Rgb = Nearest(Rgb);
    return Image;
  };
  ASSERT_NE(Nearest(ScreenRgb(clBtnFace)), 0u);

  TFormOnScreen F = OpenParabola();
  const TRect R = ClientArea(F);
  EXPECT_TRUE(ClientBecomes(F, AsTheMapShowsIt(ExpectedClient(R.W, R.H, false))));
  EXPECT_TRUE(CaptionLooksRight(F, TEdges::Sharp, Nearest(ScreenRgb(clBtnFace))));
  PressButton(F);
  EXPECT_TRUE(ClientBecomes(F, AsTheMapShowsIt(ExpectedClient(R.W, R.H, true))));
}

// ---- densities far off ----------------------------------------------------------------

struct TDensityCase {
  const char* Name;
  const char* Dpi;
  const char* Bound;  // what it is taken as
};
void PrintTo(const TDensityCase& Case, std::ostream* Out) { *Out << Case.Name; }
constexpr TDensityCase DensityCases[] = {
    {"One", "1", "48"},
    {"HundredThousand", "100000", "480"},
    {"Million", "1000000", "480"},
};

class FarOffDensity : public DisplayFixture, public testing::WithParamInterface<TDensityCase> {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
  void SetDpi(const std::string& Dpi) {
    const std::string Resources = "Xft.dpi:\t" + Dpi + "\n";
    SetRootProperty("RESOURCE_MANAGER", XA_STRING, 8, Resources.data(), static_cast<int>(Resources.size()));
  }
};

// Taken as the nearest sane density: the button as there, a press that plots,
// and the window at its stored place and size.
TEST_P(FarOffDensity, IsTakenAsTheNearestSaneOne) {
  const TDensityCase& Case = GetParam();
  SetDpi(Case.Bound);
  TFormOnScreen AtBound = OpenParabola();
  const TRect Expected = AtBound.Button;
  ASSERT_EQ(CloseAndWait(AtBound), std::optional<int>(0));

  SetDpi(Case.Dpi);
  TFormOnScreen F = OpenParabola();
  EXPECT_EQ(F.Button, Expected);
  EXPECT_EQ(ClientArea(F), StoredOuter);
  // The window keeps its stored size: the button must still lie in it, and
  // its caption whole inside the button, centred across.
  EXPECT_LE(F.Button.X + F.Button.W, StoredOuter.W);
  EXPECT_LE(F.Button.Y + F.Button.H, StoredOuter.H);
  if (F.Button.H > 40) {  // large enough to measure
    const TImage B = Caption(F);
    int Left = B.W, Right = -1;
    for (int Y = 0; Y < B.H; ++Y)
      for (int X = 0; X < B.W; ++X)
        if (Dark(B.At(X, Y))) Left = std::min(Left, X), Right = std::max(Right, X);
    ASSERT_GE(Right, Left) << "no caption";
    EXPECT_GT(Left, 0) << "caption cut on the left";
    EXPECT_LE(std::abs(Left - (B.W - 1 - Right)), 3) << "caption from x " << Left << " to " << Right << " of " << B.W;
  }
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_EQ(F.Process->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Screen, FarOffDensity, testing::ValuesIn(DensityCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- a server that never answers ---------------------------------------------------

// A TCP display on this machine whose port listens and never accepts: the
// kernel completes the connection, and nobody ever answers it.
class TSilentDisplay {
public:
  TSilentDisplay() {
    Fd = ListenAsDisplay(100, Name);
  }
  ~TSilentDisplay() {
    if (Fd >= 0) close(Fd);
  }
  TSilentDisplay(const TSilentDisplay&) = delete;
  TSilentDisplay& operator=(const TSilentDisplay&) = delete;
  std::string Name;

private:
  int Fd = -1;
};

TEST(SilentDisplay, GivesUpAfterItsDeadlineInOneLine) {
  TSilentDisplay Silent;
  ASSERT_FALSE(Silent.Name.empty()) << "no free port to listen on";
  TTempDir Temp;
  TProcess P(ProgramCommand({PARABOLA_PATH}), {{"DISPLAY", Silent.Name}}, Temp.Path() + "/parabola");
  std::optional<int> Code = P.WaitForExit(60s);
  ASSERT_TRUE(Code.has_value()) << "still waiting";
  EXPECT_EQ(*Code, 1);
  const std::string Said = P.Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_NE(Said.find("did not answer"), std::string::npos) << Said;
  EXPECT_NE(Said.find(Silent.Name), std::string::npos) << "names the display: " << Said;
}

// A TCP display that passes the traffic on to a real server until the client
// has sent Limit bytes, and from then on neither passes nor answers: a server
// that stops in the middle of the start, after the connection is made.
class TStallingProxy {
public:
  TStallingProxy(const std::string& RealDisplay, std::size_t ALimit) : Limit(ALimit) {
    Target = "/tmp/.X11-unix/X" + RealDisplay.substr(1);
    Fd = ListenAsDisplay(700, Name);
    if (!Name.empty()) Pump = std::thread([this] { Run(); });
  }
  ~TStallingProxy() {
    Stop = true;
    shutdown(Fd, SHUT_RDWR);
    if (Pump.joinable()) Pump.join();
    close(Fd);
  }
  TStallingProxy(const TStallingProxy&) = delete;
  TStallingProxy& operator=(const TStallingProxy&) = delete;
  std::string Name;
  std::atomic<std::size_t> Passed{0};  // from the client to the server

private:
  void Run() {
    const int Client = accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (Client < 0) return;
    const int Server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    Target.copy(A.sun_path, sizeof A.sun_path - 1);
    if (connect(Server, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0) {
      char Buffer[4096];
      while (!Stop) {
        pollfd Fds[2] = {{Client, POLLIN, 0}, {Server, POLLIN, 0}};
        const bool Stalled = Passed >= Limit;
        if (poll(Fds, Stalled ? 0 : 2, 100) < 0) break;
        if (Stalled) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          continue;
        }
        if (Fds[0].revents) {
          // No further than the limit: the rest stays unread.
          const ssize_t N = recv(Client, Buffer, std::min(sizeof Buffer, Limit - Passed), 0);
          if (N <= 0 || send(Server, Buffer, static_cast<std::size_t>(N), MSG_NOSIGNAL) != N) break;
          Passed += static_cast<std::size_t>(N);
        }
        if (Fds[1].revents) {
          const ssize_t N = recv(Server, Buffer, sizeof Buffer, 0);
          if (N <= 0 || send(Client, Buffer, static_cast<std::size_t>(N), MSG_NOSIGNAL) != N) break;
        }
      }
      while (!Stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    close(Server);
    close(Client);
  }
  std::string Target;
  std::size_t Limit;
  int Fd = -1;
  std::atomic<bool> Stop{false};
  std::thread Pump;
};

class StallingDisplay : public DisplayFixture, public testing::WithParamInterface<std::size_t> {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
};

// Wherever the server stops answering before the window shows, the deadline
// still holds: one line, exit 1, no window.
TEST_P(StallingDisplay, GivesUpAfterItsDeadlineInOneLine) {
  TStallingProxy Proxy(Screen->DisplayName(), GetParam());
  ASSERT_FALSE(Proxy.Name.empty()) << "no free port to listen on";
  TTempDir Temp;
  TProcess P(ProgramCommand({PARABOLA_PATH}), {{"DISPLAY", Proxy.Name}}, Temp.Path() + "/parabola");
  std::optional<int> Code = P.WaitForExit(60s);
  ASSERT_TRUE(Code.has_value()) << "still waiting, after " << Proxy.Passed << " bytes";
  EXPECT_EQ(*Code, 1);
  const std::string Said = P.Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_NE(Said.find("did not answer"), std::string::npos) << Said;
  const Window Form = Screen->FindWindow("Form1");
  EXPECT_TRUE(Form == 0 || !Screen->Viewable(Form)) << "a window showed";
}

// Cut in the window's making, in its properties (the icon is most of them), and
// just before it maps.
INSTANTIATE_TEST_SUITE_P(Screen, StallingDisplay, testing::Values(std::size_t{1200}, std::size_t{3000},
                                                                   std::size_t{4500}));

// ---- too few descriptors, or none open ------------------------------------------------

enum class TLimit { FiveDescriptors, StandardOnesClosed };
struct TDescriptorCase {
  const char* Name;
  TLimit Limit;
  bool ServerKilled;  // else there is no server to begin with
};
void PrintTo(const TDescriptorCase& Case, std::ostream* Out) { *Out << Case.Name; }
constexpr TDescriptorCase DescriptorCases[] = {
    {"FiveDescriptorsNoDisplay", TLimit::FiveDescriptors, false},
    {"FiveDescriptorsServerKilled", TLimit::FiveDescriptors, true},
    {"StandardOnesClosedNoDisplay", TLimit::StandardOnesClosed, false},
    {"StandardOnesClosedServerKilled", TLimit::StandardOnesClosed, true},
};

class FewDescriptors : public DisplayFixture, public testing::WithParamInterface<TDescriptorCase> {
protected:
  void SetUp() override {
    if (ProgramsWrapped()) GTEST_SKIP() << "the memory checker needs descriptors of its own";
    StartScreen(TWindowManager::Bare);
  }
};

// Exit 1, never a signal, with the line wherever there is a stderr to take it.
TEST_P(FewDescriptors, EndWithExitOneAndTheLineWhereThereIsStderr) {
  const TDescriptorCase& Case = GetParam();
  // Only what a shell gives: whatever the test runner left open beyond 2 goes first.
  const std::string Limit = std::string("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ") +
                            (Case.Limit == TLimit::FiveDescriptors ? "ulimit -n 5" : "exec 0<&- 1>&- 2>&-");
  const std::string Display = Case.ServerKilled ? Screen->DisplayName() : std::string(":") + std::to_string(9000 + getpid() % 900);
  TTempDir Temp;
  // The sanitizers need two descriptors of their own to check a pointer: at
  // five, the plain build.
  const char* Program = Case.Limit == TLimit::FiveDescriptors ? PLAIN_PARABOLA_PATH : PARABOLA_PATH;
  TProcess P({"/bin/sh", "-c", Limit + " && exec \"$0\"", Program}, {{"DISPLAY", Display}},
             Temp.Path() + "/parabola");
  if (Case.ServerKilled) {
    ASSERT_NE(Screen->WaitForWindow("Form1"), 0u) << P.Stderr();
    Screen->KillServer(SIGKILL);
  }
  std::optional<int> Code = P.WaitForExit();
  ASSERT_TRUE(Code.has_value()) << "still running";
  EXPECT_EQ(*Code, 1) << P.Stderr();
  const std::string Said = P.Stderr();
  if (Case.Limit == TLimit::FiveDescriptors) {
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    EXPECT_NE(Said.find(Display), std::string::npos) << Said;
  } else {
    EXPECT_EQ(Said, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Screen, FewDescriptors, testing::ValuesIn(DescriptorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Room for the connection and nothing more: fontconfig cannot read its
// configuration or a font, and the line says that, not that none is installed.
class FewDescriptorsForFonts : public DisplayFixture {
protected:
  void SetUp() override {
    if (ProgramsWrapped()) GTEST_SKIP() << "the memory checker needs descriptors of its own";
    StartScreen(TWindowManager::Bare);
  }
};

TEST_F(FewDescriptorsForFonts, SayThatAndNotThatNoneIsInstalled) {
  TTempDir Temp;
  TProcess P({"/bin/sh", "-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 4 && exec \"$0\"",
              PLAIN_PARABOLA_PATH},
             {{"DISPLAY", Screen->DisplayName()}}, Temp.Path() + "/parabola");
  std::optional<int> Code = P.WaitForExit();
  ASSERT_TRUE(Code.has_value()) << "still running";
  EXPECT_EQ(*Code, 1);
  // Fontconfig may say first, on a line of its own, which file it could not open.
  const std::string Said = P.Stderr();
  ASSERT_FALSE(Said.empty());
  const std::string Ours = Said.substr(Said.rfind('\n', Said.size() - 2) + 1);
  EXPECT_EQ(Ours.rfind("parabola: ", 0), 0u) << Said;
  EXPECT_EQ(Ours.find("no usable font is installed"), std::string::npos) << Said;
  EXPECT_NE(Ours.find(std::strerror(EMFILE)), std::string::npos) << Said;
  EXPECT_EQ(Ours.find('\\'), std::string::npos) << "fontconfig's own escaping: " << Said;
}

}  // namespace
