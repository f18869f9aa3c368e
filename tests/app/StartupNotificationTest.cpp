// A launcher's busy cursor: started with DESKTOP_STARTUP_ID, the program says
// on the root window that its launch is complete once its window is mapped.

#include <algorithm>
#include <map>

#include "ScreenTest.h"

namespace {

// What a launcher sees on the root window: whole startup messages, and where
// among them the windows were mapped.
class TRootListener {
public:
  explicit TRootListener(const std::string& DisplayName) : Dpy(XOpenDisplay(DisplayName.c_str())) {
    if (!Dpy) throw std::runtime_error("cannot open " + DisplayName);
    Begin = XInternAtom(Dpy, "_NET_STARTUP_INFO_BEGIN", False);
    More = XInternAtom(Dpy, "_NET_STARTUP_INFO", False);
    // The messages come with PropertyChangeMask; top-level maps with SubstructureNotifyMask.
    XSelectInput(Dpy, DefaultRootWindow(Dpy), PropertyChangeMask | SubstructureNotifyMask);
    XSync(Dpy, False);
  }
  ~TRootListener() { XCloseDisplay(Dpy); }
  TRootListener(const TRootListener&) = delete;
  TRootListener& operator=(const TRootListener&) = delete;

  // In the order the server sent them: "map <window>" and each whole message.
  std::vector<std::string> Heard() {
    XSync(Dpy, False);
    while (XPending(Dpy)) {
      XEvent E;
      XNextEvent(Dpy, &E);
      if (E.type == MapNotify) {
        Log.push_back("map " + std::to_string(E.xmap.window));
      } else if (E.type == ClientMessage && E.xclient.format == 8 &&
                 (E.xclient.message_type == Begin || E.xclient.message_type == More)) {
        std::string& Part = Parts[E.xclient.window];
        if (E.xclient.message_type == Begin) Part.clear();
        for (char C : E.xclient.data.b) {
          if (C == '\0') {
            Log.push_back(Part);
            Parts.erase(E.xclient.window);
            break;
          }
          Part += C;
        }
      }
    }
    return Log;
  }

private:
  Display* Dpy;
  Atom Begin, More;
  std::map<Window, std::string> Parts;  // messages still coming, by the window that names them
  std::vector<std::string> Log;
};

class StartupNotification : public TScreenFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
};

TEST_F(StartupNotification, RemoveMessageForTheLaunchFollowsTheMap) {
  TRootListener Listener(Screen->DisplayName());
  // Long enough for several pieces, with every character the quoting must keep.
  const std::string Id = R"(parabola launch "one" \ two/1234-0-host_TIME98765)";
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1", {{"DESKTOP_STARTUP_ID", Id}});
  EXPECT_EQ(Screen->Utf8Property(F.Client, "_NET_STARTUP_ID"), Id) << "for the window manager's focus rules";
  const std::string Map = "map " + std::to_string(F.Client);
  const std::string Remove = R"(remove: ID="parabola launch \"one\" \\ two/1234-0-host_TIME98765")";
  std::vector<std::string> Heard;
  ASSERT_TRUE(WaitUntil([&] {
    Heard = Listener.Heard();
    return std::find(Heard.begin(), Heard.end(), Remove) != Heard.end();
  })) << testing::PrintToString(Heard);
  auto MapAt = std::find(Heard.begin(), Heard.end(), Map);
  ASSERT_NE(MapAt, Heard.end()) << testing::PrintToString(Heard);
  EXPECT_LT(MapAt - Heard.begin(), std::find(Heard.begin(), Heard.end(), Remove) - Heard.begin())
      << "the launch was declared complete before the window was mapped: " << testing::PrintToString(Heard);

  // Once only, and the program goes on as before.
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  Heard = Listener.Heard();
  EXPECT_EQ(std::count_if(Heard.begin(), Heard.end(), [](const std::string& M) { return M.rfind("map ", 0) != 0; }), 1)
      << testing::PrintToString(Heard);
}

TEST_F(StartupNotification, NoLaunchNoMessage) {
  TRootListener Listener(Screen->DisplayName());
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1", {{"DESKTOP_STARTUP_ID", std::nullopt}});
  EXPECT_EQ(Screen->Utf8Property(F.Client, "_NET_STARTUP_ID"), "");
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  for (const std::string& M : Listener.Heard()) EXPECT_EQ(M.rfind("map ", 0), 0u) << M;
}

}  // namespace
