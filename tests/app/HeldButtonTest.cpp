// The button held down, by the pointer or by Space, while the world moves on:
// a key that repeats, a window that goes away under the pointer, a focus
// that leaves. One press plots once, and nothing leaves the button sunken.

#include <thread>

#include "Graphics.h"
#include "ScreenTest.h"
// After gtest: its names clash with the keyboard extension's macros.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

class HeldButton : public TScreenFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }

  // Whether the button is drawn sunken once the program has handled every
  // event sent before: the button is erased and exposed, and its bevel comes
  // back only after the events ahead of the expose.
  bool SunkenOnceSettled(const TFormOnScreen& F) {
    std::vector<Window> Kids = Screen->Children(F.Client);
    if (Kids.size() != 1) return false;
    XClearArea(Screen->Dpy(), Kids[0], 0, 0, 0, 0, True);
    XSync(Screen->Dpy(), False);
    const TRect C = ClientArea(F);
    const TRect TopEdge{C.X + F.Button.X + F.Button.W / 2, C.Y + F.Button.Y, 1, 1};
    EXPECT_TRUE(WaitUntil([&] { return Screen->Capture(TopEdge).At(0, 0) != ScreenRgb(clBtnFace); }))
        << "the button was not painted again";
    return ButtonSunken(F);
  }

  // Another client's window, shown and given the keyboard.
  Window FocusElsewhere() {
    Display* Dpy = Screen->Dpy();
    Window Other = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 700, 500, 100, 100, 0, 0, 0xFFFFFF);
    XStoreName(Dpy, Other, "elsewhere");
    XMapWindow(Dpy, Other);
    XSync(Dpy, False);
    EXPECT_TRUE(WaitUntil([&] { return Screen->Viewable(Other); }));
    Screen->GiveFocus(Other);
    EXPECT_TRUE(WaitUntil([&] { return Screen->Focus() == Other; })) << "the other window never got the focus";
    return Other;
  }
};

TEST_P(HeldButton, SpaceHeldTwoSecondsWithAutoRepeatPlotsOnceAtTheRelease) {
  Display* Dpy = Screen->Dpy();
  // Repeats early and often, as a user's keyboard may.
  XAutoRepeatOn(Dpy);
  XkbSetAutoRepeatRate(Dpy, XkbUseCoreKbd, 150, 20);
  XSync(Dpy, False);
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  // A window manager's frame may come after the window shows, and the client
  // shrinks to fit it then: start from the fitted client.
  if (Screen->Wm != TWindowManager::Bare) {
    ASSERT_TRUE(WaitUntil([&] { return Screen->OuterRect(F.Client) == TRect{219, 130, 456, 426}; }));
  }
  ASSERT_TRUE(Focused(F.Client));
  const TRect Client = ClientArea(F);
  const TImage Blank = ExpectedClient(Client.W, Client.H, false);

  Screen->KeyDown(XK_space);
  ASSERT_TRUE(WaitUntil([&] { return ButtonSunken(F); })) << "held down, the button shows pressed in";
  // Any plot while the key is held shows here, and is erased for the next to show.
  int PlotsWhileHeld = 0;
  const auto Until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < Until) {
    if (!Differences(Screen->Capture(Client), Blank, F.Button).empty()) {
      ++PlotsWhileHeld;
      XClearArea(Dpy, F.Client, 0, 0, 0, 0, False);
      XSync(Dpy, False);
    }
    std::this_thread::sleep_for(20ms);
  }
  Screen->KeyUp(XK_space);
  EXPECT_EQ(PlotsWhileHeld, 0);
  EXPECT_TRUE(ShowsFigure(F));
  // And no plot after that one.
  XClearArea(Dpy, F.Client, 0, 0, 0, 0, False);
  XSync(Dpy, False);
  EXPECT_FALSE(SunkenOnceSettled(F));
  EXPECT_EQ(Differences(Screen->Capture(Client), Blank, F.Button), "");
}

TEST_P(HeldButton, PointerHeldWhileTheWindowGoesAwayLeavesItRaised) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  const int X = ButtonX(F), Y = ButtonY(F);
  Screen->PressButtonAt(X, Y);
  ASSERT_TRUE(WaitUntil([&] { return ButtonSunken(F); }));
  Screen->Iconify(F.Client);
  ASSERT_TRUE(WaitUntil([&] { return !Screen->Viewable(F.Client); }));
  Screen->ReleaseButtonAt(900, 700);
  Screen->Restore(F.Client);
  ASSERT_TRUE(WaitUntil([&] { return Screen->Viewable(F.Client); }));
  // Hovering over it again.
  Screen->MovePointer(900, 700);
  Screen->MovePointer(ButtonX(F), ButtonY(F));
  EXPECT_FALSE(SunkenOnceSettled(F));
  EXPECT_TRUE(ShowsNoFigure(F)) << "a release elsewhere is no click";
}

TEST_P(HeldButton, SpaceHeldWhileTheFocusLeavesLeavesItRaised) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  ASSERT_TRUE(Focused(F.Client));
  Screen->KeyDown(XK_space);
  ASSERT_TRUE(WaitUntil([&] { return ButtonSunken(F); }));
  Window Other = FocusElsewhere();
  Screen->KeyUp(XK_space);
  Screen->GiveFocus(F.Client);
  ASSERT_TRUE(Focused(F.Client));
  EXPECT_FALSE(SunkenOnceSettled(F));
  EXPECT_TRUE(ShowsNoFigure(F)) << "the release went elsewhere";
  XDestroyWindow(Screen->Dpy(), Other);
  XSync(Screen->Dpy(), False);
}

INSTANTIATE_TEST_SUITE_P(Screen, HeldButton, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

}  // namespace
