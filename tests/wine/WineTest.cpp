// The Windows programs under Wine, each run on a private Xvfb: Wine's windows
// are X windows, so the screen is looked at and driven as on X. Wine draws
// child windows inside their parent's X window, so the button is found by its
// stored place. The background is the system's button face, which Wine's
// theme chooses: it is read off the screen before anything is drawn.

#include <gtest/gtest.h>
// After gtest, whose names X's macros would spoil.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "Graphics.h"
#include "ScreenSession.h"
#include "WineEnv.h"

namespace {

constexpr TRect ButtonPlace{8, 8, 75, 25};  // stored, in client coordinates; 96 dpi needs no scaling
constexpr int SmallW = 260, SmallH = 180;    // a client that cuts through the axis and the curve

std::string WithoutCarriageReturns(std::string Text) {
  std::erase(Text, '\r');
  return Text;
}

// The "key: value" lines a small client of the accessibility API prints, in order.
std::vector<std::pair<std::string, std::string>> SaidLines(const std::string& Output) {
  std::vector<std::pair<std::string, std::string>> Said;
  std::istringstream Lines(WithoutCarriageReturns(Output));
  for (std::string Line; std::getline(Lines, Line);)
    if (auto Colon = Line.find(": "); Colon != std::string::npos)
      Said.emplace_back(Line.substr(0, Colon), Line.substr(Colon + 2));
  return Said;
}

// The last value said for each key.
std::map<std::string, std::string> Said(const std::string& Output) {
  std::map<std::string, std::string> Last;
  for (auto& [Key, Value] : SaidLines(Output)) Last[Key] = Value;
  return Last;
}

// A value the API did not give, or gave empty.
bool NoneGiven(const std::string& Value) { return Value.empty() || Value.rfind("(none", 0) == 0; }

struct TWineForm {
  std::unique_ptr<TProcess> Process;
  Window Client = 0;
  std::uint32_t Face = 0;  // the background, as drawn
};

class Wine : public testing::Test {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
  void StartScreen(TWindowManager Wm) { Screen = std::make_unique<TScreen>(Wm); }

  // Every Wine process of the prefix goes with the test: the next test's
  // programs are on another screen.
  void TearDown() override {
    if (Form.Process && Form.Process->Running() && Form.Client) {
      Screen->SendDeleteWindow(Form.Client);
      EXPECT_EQ(Form.Process->WaitForExit(), std::optional<int>(0)) << Form.Process->Stderr();
    }
    Form = {};
    TProcess Kill({"wineserver", "-k"}, WineEnv(), Log("wineserver-k"));
    Kill.WaitForExit();
    TProcess Wait({"wineserver", "-w"}, WineEnv(), Log("wineserver-w"));
    Wait.WaitForExit();
  }

  std::string Log(const std::string& Name) const { return LogDir.Path() + "/" + Name; }

  // Starts Argv under Wine and waits for Caption to stand with its button drawn.
  void Open(const std::vector<std::string>& Argv, const std::string& Caption = "Form1") {
    std::vector<std::string> Command{"wine"};
    Command.insert(Command.end(), Argv.begin(), Argv.end());
    Form.Process = Screen->Start(Command, WineEnv());
    Form.Client = Screen->WaitForWindow(Caption);
    ASSERT_NE(Form.Client, 0u) << "no window \"" << Caption << "\"; Wine said: " << Form.Process->Stderr();
    ASSERT_TRUE(WaitUntil([&] {
      TRect R = ClientArea();
      TImage Face = Screen->Capture({R.X + R.W - 10, R.Y + R.H - 10, 1, 1});
      TImage Edge = Screen->Capture({R.X + ButtonPlace.X + ButtonPlace.W / 2, R.Y + ButtonPlace.Y, 1, 1});
      Form.Face = Face.At(0, 0);
      return Face.At(0, 0) != 0 && Edge.At(0, 0) != Face.At(0, 0);
    })) << "the button was never drawn";
  }

  TRect ClientArea() const { return Screen->ClientRect(Form.Client); }
  // Whether Windows, not only the X server, has the form's client at W x H:
  // Wine takes a new size from the server in its own time, and a window
  // enlarged again before it has looks to it as if it never changed.
  bool WindowsClientIs(int W, int H) const {
    TEnvChanges Env = WineEnv();
    Env.emplace_back("DISPLAY", Screen->DisplayName());
    TProcess Ask({"wine", CLIENT_SIZE_EXE, "Form1"}, Env, Log("client-size"));
    const std::optional<int> Code = Ask.WaitForExit(std::chrono::seconds(30));
    WindowsSaid = WithoutCarriageReturns(Ask.Stdout() + Ask.Stderr());
    return Code == std::optional<int>(0) && WindowsSaid == std::to_string(W) + " " + std::to_string(H) + "\n";
  }
  mutable std::string WindowsSaid;
  // The client resized, as the X server and then Windows have it.
  void ResizeClient(int W, int H) {
    Screen->Resize(Form.Client, W, H);
    ASSERT_TRUE(WaitUntil([&] { return ClientArea().W == W && ClientArea().H == H; })) << ToString(ClientArea());
    ASSERT_TRUE(WaitUntil([&] { return WindowsClientIs(W, H); })) << "Windows said: " << WindowsSaid;
  }
  // The program drawn and then shrunk to SmallW x SmallH, which cuts through
  // the figure; the client's size before. The test stops at a failure.
  TRect PlottedAndShrunk() {
    Open({PARABOLA_EXE});
    if (HasFailure()) return {};
    PressButton();
    EXPECT_TRUE(ShowsFigure());
    const TRect Old = ClientArea();
    if (!HasFailure()) ResizeClient(SmallW, SmallH);
    return Old;
  }
  TEnvChanges WineOnScreen() const {
    TEnvChanges Env = WineEnv();
    Env.emplace_back("DISPLAY", Screen->DisplayName());
    return Env;
  }
  // What a screen reader in another process reads of the form's client area now.
  std::map<std::string, std::string> AskClient(const std::string& Stem) const {
    TProcess Ask({"wine", ACCESSIBLE_DRAWING_EXE, "Form1"}, WineOnScreen(), Log(Stem));
    EXPECT_EQ(Ask.WaitForExit(std::chrono::seconds(30)), std::optional<int>(0)) << Ask.Stdout() << Ask.Stderr();
    return Said(Ask.Stdout());
  }
  // A reader hooked to the form's next Count announced changes, once its hook is set.
  std::unique_ptr<TProcess> HearChanges(int Count, const std::string& Stem) const {
    auto Hook = std::make_unique<TProcess>(
        std::vector<std::string>{"wine", ACCESSIBLE_DRAWING_EXE, "Form1", "changes", std::to_string(Count)},
        WineOnScreen(), Log(Stem));
    EXPECT_TRUE(WaitUntil([&] { return Hook->Stdout().find("listening") != std::string::npos || !Hook->Running(); }));
    EXPECT_TRUE(Hook->Running()) << Hook->Stdout() << Hook->Stderr();
    return Hook;
  }
  void PressButton() {
    TRect R = ClientArea();
    Screen->Click(R.X + ButtonPlace.X + ButtonPlace.W / 2, R.Y + ButtonPlace.Y + ButtonPlace.H / 2);
  }

  // The client area of the given size as the program must leave it, on Wine's background.
  TImage Expected(int W, int H, bool Plotted) const {
    TImage Image = ExpectedClient(W, H, Plotted);
    for (std::uint32_t& P : Image.Rgb)
      if (P == ScreenRgb(clBtnFace)) P = Form.Face;
    return Image;
  }

  testing::AssertionResult ClientBecomes(const TImage& Want) const {
    std::string Diff;
    WaitUntil([&] {
      Diff = Differences(Screen->Capture(ClientArea()), Want, ButtonPlace);
      return Diff.empty();
    });
    if (Diff.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "client area " << ToString(ClientArea()) << ": " << Diff;
  }
  testing::AssertionResult ShowsFigure(bool Plotted = true) const {
    TRect R = ClientArea();
    return ClientBecomes(Expected(R.W, R.H, Plotted));
  }

  TTempDir LogDir;
  std::unique_ptr<TScreen> Screen;
  TWineForm Form;
};

TEST_F(Wine, FigureWritesAreTheNativeOnes) {
  TProcess Native({NATIVE_FIGURE_WRITES}, {}, Log("native"));
  ASSERT_EQ(Native.WaitForExit(), std::optional<int>(0));
  TEnvChanges Env = WineEnv();
  Env.emplace_back("DISPLAY", std::nullopt);
  TProcess Windows({"wine", FIGURE_WRITES_EXE}, Env, Log("windows"));
  ASSERT_EQ(Windows.WaitForExit(std::chrono::seconds(60)), std::optional<int>(0)) << Windows.Stderr();
  std::string Want = Native.Stdout();
  ASSERT_EQ(std::count(Want.begin(), Want.end(), '\n'), 402);
  EXPECT_EQ(WithoutCarriageReturns(Windows.Stdout()), Want);
}

TEST_F(Wine, TextIsConvertedAtTheApiAsTheSystemDoesAndMalformedTextIsReplaced) {
  TEnvChanges Env = WineEnv();
  Env.emplace_back("DISPLAY", std::nullopt);
  TProcess Windows({"wine", TEXT_AT_THE_API_EXE}, Env, Log("text"));
  EXPECT_EQ(Windows.WaitForExit(std::chrono::seconds(60)), std::optional<int>(0))
      << Windows.Stdout() << Windows.Stderr();
}

TEST_F(Wine, OpensWithItsButtonAndAPressPlotsExactlyTheFigure) {
  Open({PARABOLA_EXE});
  // The stored outer size, less the frame Wine gives a sizeable window with a caption.
  TRect R = ClientArea();
  EXPECT_LT(R.W, 456);
  EXPECT_GT(R.W, 456 - 20);
  EXPECT_LT(R.H, 426);
  EXPECT_GT(R.H, 426 - 50);
  // The task bar's entry is the application's window, titled after the executable.
  Window App = Screen->FindWindow("parabola");
  EXPECT_NE(App, 0u);
  EXPECT_EQ(Screen->TransientFor(Form.Client), App) << "the application's window owns the main form";
  EXPECT_TRUE(ShowsFigure(false));

  PressButton();
  EXPECT_TRUE(ShowsFigure());
  PressButton();
  EXPECT_TRUE(ShowsFigure());
}

TEST_F(Wine, ShrinkingAndEnlargingKeepsWhatStayedInView) {
  const TRect Old = PlottedAndShrunk();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(ClientBecomes(Expected(SmallW, SmallH, true)));

  ASSERT_NO_FATAL_FAILURE(ResizeClient(Old.W, Old.H));
  TImage Want = Expected(Old.W, Old.H, false);
  TImage Kept = Expected(SmallW, SmallH, true);
  for (int Y = 0; Y < SmallH; ++Y)
    for (int X = 0; X < SmallW; ++X) Want.At(X, Y) = Kept.At(X, Y);
  EXPECT_TRUE(ClientBecomes(Want));

  PressButton();
  EXPECT_TRUE(ShowsFigure());
}

struct TKeyCase {
  const char* Name;
  unsigned long KeySym;
};
void PrintTo(const TKeyCase& Case, std::ostream* Out) { *Out << Case.Name; }
constexpr TKeyCase KeyCases[] = {{"Space", XK_space}, {"Return", XK_Return}};

class WineKey : public Wine, public testing::WithParamInterface<TKeyCase> {};

TEST_P(WineKey, PressesTheFocusedButton) {
  Open({PARABOLA_EXE});
  Screen->GiveFocus(Form.Client);
  ASSERT_TRUE(WaitUntil([&] { return Screen->Focus() == Form.Client; }));
  Screen->Key(GetParam().KeySym);
  EXPECT_TRUE(ShowsFigure());
}

INSTANTIATE_TEST_SUITE_P(Keys, WineKey, testing::ValuesIn(KeyCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Wine leaves maximising and minimising to the window manager.
class WineManaged : public Wine {
protected:
  void SetUp() override { StartScreen(TWindowManager::Openbox); }
};

TEST_F(WineManaged, StartMaximizedFillsTheScreen) {
  Open({"start", "/wait", "/max", "/unix", PARABOLA_EXE});
  TRect R = ClientArea();
  EXPECT_GE(R.W, Screen->Width() - 20) << ToString(R);
  EXPECT_GE(R.H, Screen->Height() - 60) << ToString(R);
  PressButton();
  EXPECT_TRUE(ShowsFigure());
}

constexpr int ShowMinNoActive = 7;  // Windows' SW_SHOWMINNOACTIVE

// Wine's own path for a Unix one: its Z: drive is the root.
std::string WindowsPath(std::string Path) {
  std::replace(Path.begin(), Path.end(), '/', '\\');
  return "Z:" + Path;
}

TEST_F(WineManaged, MinimizedWithoutActivationStartsTheApplicationMinimizedAndShowsNoForm) {
  std::vector<std::string> Command{"wine", LAUNCH_EXE, std::to_string(ShowMinNoActive),
                                   WindowsPath(PARABOLA_EXE)};
  Form.Process = Screen->Start(Command, WineEnv());
  // The application's window comes minimised; the form does not show.
  Window App = 0;
  ASSERT_TRUE(WaitUntil([&] { return (App = Screen->FindWindow("parabola")) != 0; })) << Form.Process->Stderr();
  Form.Client = App;  // closing the application's window closes the program
  ASSERT_TRUE(WaitUntil([&] { return Screen->WmState(App) == IconicState; })) << Screen->WmState(App);
  EXPECT_FALSE(WaitUntil([&] { return Screen->FindWindow("Form1") && Screen->Viewable(Screen->FindWindow("Form1")); },
                         std::chrono::seconds(2)));
  EXPECT_TRUE(Form.Process->Running());
}

// Wine's start /min asks for a plain minimised window, which is none of the
// two requests that change the first appearance.
TEST_F(WineManaged, StartMinimizedShowsTheFormNormally) {
  Open({"start", "/wait", "/min", "/unix", PARABOLA_EXE});
  EXPECT_TRUE(Screen->Viewable(Form.Client));
  EXPECT_NE(Screen->WmState(Form.Client), IconicState);
  PressButton();
  EXPECT_TRUE(ShowsFigure());
}

// The system's colours changed while the form shows, as the dark palette's
// face and text: the form is painted afresh in the new face at once, the
// figure gone, and a press draws the figure exactly on the new face. The
// button is the system's, drawn in Wine's theme whatever the colours.
TEST_F(Wine, TheFormFollowsAChangeOfTheSystemColoursLive) {
  constexpr std::uint32_t Face = 0x202020;  // a grey reads alike as 0xBBGGRR and as RGB
  Open({SYSTEM_COLOURS_EXE});
  ASSERT_NE(Form.Face, Face);
  PressButton();
  ASSERT_TRUE(ShowsFigure());
  TProcess Set({"wine", SET_COLOURS_EXE, "202020", "F0F0F0"}, WineOnScreen(), Log("system-colours"));
  ASSERT_EQ(Set.WaitForExit(std::chrono::seconds(30)), std::optional<int>(0)) << Set.Stdout() << Set.Stderr();
  Form.Face = Face;
  EXPECT_TRUE(ShowsFigure(false));
  PressButton();
  EXPECT_TRUE(ShowsFigure());
}

TEST_F(Wine, AnExceptionInAHandlerReachesTheErrorBoxAndTheProgramGoesOn) {
  Open({FAILONCE_EXE}, "Fails once");
  PressButton();
  // Titled with the application's title, like the application's own window,
  // but owned by the main form.
  Window Box = 0;
  WaitUntil([&] {
    for (Window W : Screen->Children(DefaultRootWindow(Screen->Dpy())))
      if (Screen->Name(W) == "Failonce" && Screen->TransientFor(W) == Form.Client && Screen->Viewable(W)) Box = W;
    return Box != 0;
  });
  ASSERT_NE(Box, 0u) << "no error box over the main form, titled with the application's title";
  // Its OK button has the keyboard once the box has it.
  Screen->GiveFocus(Box);
  ASSERT_TRUE(WaitUntil([&] { return Screen->Focus() == Box; }));
  Screen->Key(XK_Return);
  ASSERT_TRUE(WaitUntil([&] { return !Screen->Viewable(Box); }));
  EXPECT_TRUE(ShowsFigure(false));
  PressButton();
  EXPECT_TRUE(ShowsFigure());
}

// The system's button as the platform's accessibility API shows it to a screen
// reader, as far as Wine implements the API: Wine 8 gives the name, but its
// generic client object reports the role as a client (10) rather than a push
// button (43) and has no default action; where a later Wine has one, it must
// press the button.
TEST_F(Wine, TheButtonIsNamedForAScreenReader) {
  Open({PARABOLA_EXE});
  TEnvChanges Env = WineEnv();
  Env.emplace_back("DISPLAY", Screen->DisplayName());
  TProcess Ask({"wine", ACCESSIBLE_BUTTON_EXE, "Form1", "press"}, Env, Log("accessible-button"));
  ASSERT_EQ(Ask.WaitForExit(std::chrono::seconds(30)), std::optional<int>(0)) << Ask.Stdout() << Ask.Stderr();
  std::map<std::string, std::string> Button = Said(Ask.Stdout());
  EXPECT_EQ(Button["name"], "рисовать");
  EXPECT_TRUE(Button["role"] == "43" || Button["role"] == "10") << Button["role"];
  if (Button["default action"].rfind("(none", 0) == 0) {
    EXPECT_EQ(Button["pressed"].rfind("(none", 0), 0u) << "a press without a default action";
  } else {
    EXPECT_EQ(Button["pressed"], "yes");
    EXPECT_TRUE(ShowsFigure());
  }
}

// The drawing as a screen reader in another process meets it through the
// platform's accessibility API: the client area, named by the window as the
// system names it, describes nothing until a press and then says what the
// press drew; a reader hooked to the window's events hears of the change, and
// one that asks later reads the same words.
TEST_F(Wine, TheDrawingIsDescribedForAScreenReaderAndItsChangeAnnounced) {
  Open({PARABOLA_EXE});
  std::map<std::string, std::string> Before = AskClient("client-before");
  EXPECT_EQ(Before["name"], "Form1");
  EXPECT_TRUE(NoneGiven(Before["description"])) << Before["description"];

  std::unique_ptr<TProcess> Hook = HearChanges(1, "client-changes");
  PressButton();
  ASSERT_TRUE(ShowsFigure());
  EXPECT_EQ(Hook->WaitForExit(std::chrono::seconds(40)), std::optional<int>(0))
      << "no change announced: " << Hook->Stdout() << Hook->Stderr();
  const std::string Heard = Said(Hook->Stdout())["description"];
  EXPECT_NE(Heard.find("red axis"), std::string::npos) << Heard;
  EXPECT_EQ(AskClient("client-after")["description"], Heard);
}

// The part a repaint erases is gone from the words as well: shrunk and
// enlarged again, the form has lost what lay outside the small client, and a
// reader hears that only part of the drawing is left; the next press makes it
// whole again.
TEST_F(Wine, ARepaintThatErasesPartOfTheDrawingIsAnnounced) {
  const TRect Old = PlottedAndShrunk();
  ASSERT_FALSE(HasFailure());
  const std::string Whole = AskClient("client-whole")["description"];
  ASSERT_NE(Whole.find("red axis"), std::string::npos) << Whole;

  std::unique_ptr<TProcess> Hook = HearChanges(2, "client-changes");
  ASSERT_NO_FATAL_FAILURE(ResizeClient(Old.W, Old.H));
  ASSERT_TRUE(WaitUntil([&] { return !SaidLines(Hook->Stdout()).empty() || !Hook->Running(); }))
      << Hook->Stdout() << Hook->Stderr();
  PressButton();
  EXPECT_EQ(Hook->WaitForExit(std::chrono::seconds(40)), std::optional<int>(0))
      << "not both changes announced: " << Hook->Stdout() << Hook->Stderr();
  const auto Heard = SaidLines(Hook->Stdout());
  ASSERT_EQ(Heard.size(), 2u) << Hook->Stdout();
  EXPECT_NE(Heard[0].second, Whole);
  EXPECT_NE(Heard[0].second.find("part of"), std::string::npos) << Heard[0].second;
  EXPECT_EQ(Heard[1].second, Whole);
}

// Started from Explorer the program has no standard error to read: a failure
// before its window shows comes in a box as well, titled with the application's
// title, here one in Cyrillic letters, lowered after the first as on X.
TEST_F(Wine, AFailureBeforeTheWindowShowsComesInABoxAndEndsWithOne) {
  TTempDir Dir;
  const std::string Exe = Dir.Path() + "/НЕТ ОПИСАНИЯ.exe";
  std::filesystem::copy_file(NO_DESCRIPTION_EXE, Exe);
  Form.Process = Screen->Start({"wine", Exe}, WineEnv());
  Window Box = 0;
  WaitUntil([&] {
    for (Window W : Screen->Children(DefaultRootWindow(Screen->Dpy())))
      if (Screen->Utf8Property(W, "_NET_WM_NAME") == "Нет описания" && Screen->Viewable(W)) Box = W;
    return Box != 0;
  });
  ASSERT_NE(Box, 0u) << "no box titled with the application's title; Wine said: " << Form.Process->Stderr();
  EXPECT_TRUE(Form.Process->Running()) << "the program ended before its box was closed";
  Screen->GiveFocus(Box);
  ASSERT_TRUE(WaitUntil([&] { return Screen->Focus() == Box; }));
  Screen->Key(XK_Return);
  EXPECT_EQ(Form.Process->WaitForExit(), std::optional<int>(1));
  EXPECT_EQ(WithoutCarriageReturns(Form.Process->Stderr()),
            "Нет описания: no stored description TNODESCRIPTIONFORM\n");
}

// Moved to a monitor of another density, the window is fitted to it by the
// rule the start uses, from the stored values each time, and takes the
// rectangle Windows suggests.
TEST_F(Wine, ADensityChangeRescalesTheFormAndTakesTheSuggestedPlace) {
  TEnvChanges Env = WineEnv();
  Env.emplace_back("DISPLAY", Screen->DisplayName());
  TProcess Change({"wine", DENSITY_CHANGE_EXE, "192", "144", "120", "96"}, Env, Log("density-change"));
  ASSERT_EQ(Change.WaitForExit(std::chrono::seconds(60)), std::optional<int>(0)) << Change.Stderr();
  std::istringstream Lines(WithoutCarriageReturns(Change.Stdout()));
  int Seen = 0;
  for (std::string Line; std::getline(Lines, Line); ++Seen) {
    SCOPED_TRACE(Line);
    int Dpi = 0, Text = 0, X = 0, Y = 0, W = 0, H = 0, Font = 0;
    char Place[32] = {};
    ASSERT_EQ(std::sscanf(Line.c_str(), "%d: text %d, button %d %d %d %d, font %d, %31[a-z ]", &Dpi, &Text, &X, &Y,
                          &W, &H, &Font, Place),
              8);
    auto Scaled = [Text](int Stored) { return static_cast<int>(std::lround(Stored * Text / 13.0)); };
    EXPECT_EQ(Font, -static_cast<int>(std::lround(11 * Dpi / 96.0)));
    EXPECT_EQ(X, Scaled(ButtonPlace.X));
    EXPECT_EQ(Y, Scaled(ButtonPlace.Y));
    EXPECT_EQ(W, Scaled(ButtonPlace.W));
    EXPECT_EQ(H, Scaled(ButtonPlace.H));
    EXPECT_STREQ(Place, "suggested place");
    if (Dpi == 96) {
      EXPECT_EQ((TRect{X, Y, W, H}), ButtonPlace) << "back at the stored density, the stored place";
    }
    if (Dpi == 192) {
      EXPECT_GT(W, 2 * ButtonPlace.W - 20) << "twice the density, about twice the size";
    }
  }
  EXPECT_EQ(Seen, 4) << Change.Stdout();
}

// The executable's icon has an image of the one picture at each size Windows
// commonly draws it, each of which Windows takes where that size is wanted and
// can decode; where the window asks for 32 pixels, it gets the picture itself
// in its 16 colours.
TEST_F(Wine, TheIconHasAnImageForEachSizeAndThe32IsTheSixteenColourPicture) {
  TEnvChanges Env = WineEnv();
  Env.emplace_back("DISPLAY", Screen->DisplayName());
  TProcess Ask({"wine", ICON_SIZES_EXE, WindowsPath(PARABOLA_EXE), "MAINICON", "16", "24", "32", "48", "256"}, Env,
               Log("icon-sizes"));
  ASSERT_EQ(Ask.WaitForExit(std::chrono::seconds(60)), std::optional<int>(0)) << Ask.Stdout() << Ask.Stderr();
  EXPECT_EQ(WithoutCarriageReturns(Ask.Stdout()),
            "16x16, 32 bits\n"
            "24x24, 32 bits\n"
            "32x32, 4 bits\n"
            "48x48, 32 bits\n"
            "256x256, PNG\n"
            "16: 16x16, 32 bits, decodes 16x16\n"
            "24: 24x24, 32 bits, decodes 24x24\n"
            "32: 32x32, 4 bits, decodes 32x32\n"
            "48: 48x48, 32 bits, decodes 48x48\n"
            "256: 256x256, PNG, decodes 256x256\n");
}

TEST_F(Wine, DeleteWindowMessageEndsTheProgramWithZero) {
  Open({PARABOLA_EXE});
  Screen->SendDeleteWindow(Form.Client);
  EXPECT_EQ(Form.Process->WaitForExit(), std::optional<int>(0));
  EXPECT_EQ(Form.Process->Stderr(), "");
}

}  // namespace
