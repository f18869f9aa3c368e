// Touch on Wayland, under the test compositor's touchscreen
// (HostileCompositor.cpp --touch): the first finger presses as the pointer
// does, on the button and on the program's own frame, and every other finger
// is ignored while it is down. What the window shows is read from the
// buffers the compositor is given.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <sstream>

#include "Graphics.h"
#include "TestCompositor.h"

namespace {

// The program's own frame at scale 1: a border of 4 and a title bar of 24,
// the boxes 16 wide, 18 apart, the close box's middle 14 from the right.
constexpr int Border = 4, TitleBar = 24;
const TRect Button{8, 8, 75, 25};  // in client coordinates
constexpr int ButtonX = 8 + 75 / 2, ButtonY = 8 + 25 / 2;
constexpr int OffX = 200, OffY = 150;  // on the client, off the button, where the figure never is

class WaylandTouch : public testing::Test {
protected:
  void SetUp() override {
    const TEnvChanges Env = TestCompositorEnv(Temp);
    int Pipe[2];
    ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
    Commands = Pipe[1];
    // The read end alone goes to the compositor, and to nothing started after it.
    fcntl(Pipe[0], F_SETFD, 0);
    Frames = Temp.Path() + "/frame.ppm";
    Compositor = StartTestCompositor({"--touch=" + std::to_string(Pipe[0]) + "," + Frames}, Env, Temp.Path() + "/compositor");
    close(Pipe[0]);
    ASSERT_TRUE(Compositor->Running()) << Compositor->Stderr();
    Program = std::make_unique<TProcess>(ProgramCommand({PARABOLA_PATH}), Env, Temp.Path() + "/program");
    ASSERT_TRUE(Looks(false)) << Program->Stderr();
  }

  void TearDown() override {
    if (Program && Program->Running()) Send("close");
    if (Program) {
      EXPECT_EQ(Program->WaitForExit(), 0) << Program->Stderr();
    }
    if (Commands >= 0) close(Commands);
  }

  void Send(const std::string& Line) {
    const std::string Text = Line + "\n";
    ASSERT_EQ(write(Commands, Text.data(), Text.size()), static_cast<ssize_t>(Text.size()));
  }
  // A finger at a point of the client area, in the compositor's surface units.
  void Down(int Id, int X, int Y) { Send(Touch("down", Id, X, Y)); }
  void Motion(int Id, int X, int Y) { Send(Touch("motion", Id, X, Y)); }
  void Up(int Id) { Send("up " + std::to_string(Id)); }
  static std::string Touch(const char* Verb, int Id, int X, int Y) {
    return std::string(Verb) + " " + std::to_string(Id) + " " + std::to_string(Border + X) + " " +
           std::to_string(TitleBar + Y);
  }

  // The client area of the last buffer shown; empty before the first.
  TImage Client() const {
    std::istringstream In(ReadFile(Frames));
    std::string Magic;
    int W = 0, H = 0, Max = 0;
    In >> Magic >> W >> H >> Max;
    In.get();
    TImage Whole{W, H, {}};
    if (Magic != "P6" || W <= 2 * Border || H <= TitleBar + Border) return {};
    for (int I = 0; I < W * H; ++I) {
      unsigned char P[3] = {};
      if (!In.read(reinterpret_cast<char*>(P), 3)) return {};
      Whole.Rgb.push_back(std::uint32_t{P[0]} << 16 | std::uint32_t{P[1]} << 8 | P[2]);
    }
    TImage Inside{W - 2 * Border, H - TitleBar - Border, {}};
    for (int Y = 0; Y < Inside.H; ++Y)
      for (int X = 0; X < Inside.W; ++X) Inside.Rgb.push_back(Whole.At(Border + X, TitleBar + Y));
    return Inside;
  }

  // Waits until the button's outer top edge is dark (pressed in) or light.
  testing::AssertionResult Looks(bool Sunken) const {
    const std::uint32_t Edge = ScreenRgb(Sunken ? cl3DDkShadow : clBtnHighlight);
    if (WaitUntil([&] {
          const TImage C = Client();
          return C.W > ButtonX && C.At(ButtonX, Button.Y) == Edge;
        }))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the button never looked " << (Sunken ? "pressed" : "raised");
  }
  // Waits until the client area, button aside, is exactly the figure or the face alone.
  testing::AssertionResult Shows(bool Plotted) const {
    std::string Last = "no buffer";
    if (WaitUntil([&] {
          const TImage C = Client();
          if (C.W == 0) return false;
          Last = Differences(C, ExpectedClient(C.W, C.H, Plotted), Button);
          return Last.empty();
        }))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << (Plotted ? "not the figure: " : "not the face alone: ") << Last;
  }
  // What comes after all before it was done: a finger on the button presses it in.
  testing::AssertionResult Settled() {
    Down(9, ButtonX, ButtonY);
    return Looks(true);
  }
  bool Said(const std::string& Line) const {
    return WaitUntil([&] { return Compositor->Stdout().find("\n" + Line + "\n") != std::string::npos; });
  }

  TTempDir Temp;
  std::string Frames;
  int Commands = -1;
  std::unique_ptr<TProcess> Compositor, Program;
};

TEST_F(WaylandTouch, ATapPressesTheButtonAndDrawsExactlyTheFigure) {
  Down(1, ButtonX, ButtonY);
  EXPECT_TRUE(Looks(true));
  Up(1);
  EXPECT_TRUE(Looks(false));
  EXPECT_TRUE(Shows(true));
}

// Off the button the face rises, back on it sinks again; lifted off it, or
// taken by the compositor, the press clicks nothing.
TEST_F(WaylandTouch, ASlideOffOrACancelDrawsNothing) {
  const std::vector<std::pair<const char*, std::function<void()>>> Ends = {
      {"lifted off the button", [&] {
         Motion(1, OffX, OffY);
         EXPECT_TRUE(Looks(false));
         Up(1);
       }},
      {"cancelled", [&] { Send("cancel"); }},
  };
  for (const auto& [Name, End] : Ends) {
    SCOPED_TRACE(Name);
    Down(1, ButtonX, ButtonY);
    ASSERT_TRUE(Looks(true));
    Motion(1, OffX, OffY);
    EXPECT_TRUE(Looks(false));
    Motion(1, ButtonX + 5, ButtonY);
    EXPECT_TRUE(Looks(true));
    End();
    EXPECT_TRUE(Settled());
    EXPECT_TRUE(Shows(false));
    Send("cancel");
    EXPECT_TRUE(Looks(false));
  }
}

// A second finger's down, moves and up change nothing: the first one's lift clicks.
TEST_F(WaylandTouch, ASecondFingerIsIgnoredWhileTheFirstIsDown) {
  Down(1, ButtonX, ButtonY);
  ASSERT_TRUE(Looks(true));
  Down(2, OffX, OffY);
  Motion(2, OffX + 10, OffY);
  Up(2);
  Down(3, ButtonX, ButtonY);
  Up(3);
  // The first finger still holds the button: off it the face rises, back on it sinks.
  Motion(1, OffX, OffY);
  EXPECT_TRUE(Looks(false));
  EXPECT_TRUE(Shows(false));
  Motion(1, ButtonX + 5, ButtonY);
  EXPECT_TRUE(Looks(true));
  Up(1);
  EXPECT_TRUE(Shows(true));
}

// Points as far out as the protocol can say, and ups and moves of fingers
// never down, neither crash the program nor press anything.
TEST_F(WaylandTouch, PointsFarOutAndFingersNeverDownChangeNothing) {
  Send("up 77");
  Send("motion 78 10 10");
  Send("down 1 -8388000 8388000");
  Send("motion 1 8388000 -8388000");
  Send("motion 1 " + std::to_string(Border + ButtonX) + " " + std::to_string(TitleBar + ButtonY));
  Up(1);
  EXPECT_TRUE(Settled());
  EXPECT_TRUE(Shows(false));
  Send("cancel");
  EXPECT_TRUE(Looks(false));
}

TEST_F(WaylandTouch, TheTitleBarMovesTheWindowWithTheTouchsSerial) {
  Send("down 1 100 12");
  std::string Serial;
  ASSERT_TRUE(WaitUntil([&] {
    std::istringstream In(Compositor->Stdout());
    for (std::string Word; In >> Word;)
      if (Word == "down") In >> Serial;
    return !Serial.empty();
  }));
  EXPECT_TRUE(Said("move " + Serial)) << Compositor->Stdout();
  Up(1);
}

// A tap on a box acts as a click does; the close box ends the program.
TEST_F(WaylandTouch, TheFramesBoxesMinimiseMaximiseAndClose) {
  const TImage C = Client();
  const int Right = C.W + 2 * Border;
  for (auto [FromRight, Asked] : {std::pair{50, "minimize"}, {32, "maximize"}}) {
    Send("down 1 " + std::to_string(Right - FromRight) + " 12");
    Up(1);
    EXPECT_TRUE(Said(Asked)) << Compositor->Stdout();
  }
  Send("down 1 " + std::to_string(Right - 14) + " 12");
  Up(1);
  EXPECT_EQ(Program->WaitForExit(), 0) << Program->Stderr();
}

}  // namespace
