// The launcher's show request, under openbox: normal, maximised, and
// minimised without taking the focus.

#include <algorithm>

#include "ScreenTest.h"

namespace {

constexpr TRect StoredOuter{219, 130, 456, 426};
constexpr long NormalState = 1, IconicState = 3;

bool Has(const std::vector<std::string>& List, const std::string& Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

class ShowCommand : public TScreenFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Openbox); }
};

TEST_F(ShowCommand, NormalShowsTheWindowAtItsStoredPlace) {
  TFormOnScreen F = Open({PARABOLA_SHOW_PATH, "normal"}, "Form1");
  EXPECT_EQ(Screen->WmState(F.Client), NormalState);
  std::vector<std::string> State = Screen->AtomProperty(F.Client, "_NET_WM_STATE");
  EXPECT_FALSE(Has(State, "_NET_WM_STATE_MAXIMIZED_VERT") || Has(State, "_NET_WM_STATE_MAXIMIZED_HORZ"));
  EXPECT_EQ(Screen->OuterRect(F.Client), StoredOuter);
}

TEST_F(ShowCommand, MaximizedFillsTheScreenAndPlotsOnAllOfIt) {
  TFormOnScreen F = Open({PARABOLA_SHOW_PATH, "maximized"}, "Form1");
  std::vector<std::string> State = Screen->AtomProperty(F.Client, "_NET_WM_STATE");
  EXPECT_TRUE(Has(State, "_NET_WM_STATE_MAXIMIZED_VERT"));
  EXPECT_TRUE(Has(State, "_NET_WM_STATE_MAXIMIZED_HORZ"));
  EXPECT_EQ(Screen->OuterRect(F.Client), (TRect{0, 0, Screen->Width(), Screen->Height()}));
  // The program knows its larger client area: the whole curve shows.
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

TEST_F(ShowCommand, MinimizedStartsIconicWithoutTheFocusAndRestoresToItsStoredPlace) {
  std::unique_ptr<TProcess> P = Screen->Start({PARABOLA_SHOW_PATH, "minimized"});
  Window Client = 0;
  ASSERT_TRUE(WaitUntil([&] {
    Client = Screen->FindWindow("Form1");
    return Client && Screen->WmState(Client) == IconicState;
  })) << "no iconic window; the program said: " << P->Stderr();
  EXPECT_FALSE(Screen->Viewable(Client));
  EXPECT_NE(Screen->Focus(), Client);
  std::vector<long> Active = Screen->CardinalProperty(DefaultRootWindow(Screen->Dpy()), "_NET_ACTIVE_WINDOW");
  EXPECT_TRUE(Active.empty() || static_cast<Window>(Active[0]) != Client);

  Screen->Restore(Client);
  ASSERT_TRUE(WaitUntil([&] { return Screen->Viewable(Client); }));
  EXPECT_EQ(Screen->WmState(Client), NormalState);
  // openbox animates the way back from the icon: wait for the frame to land.
  EXPECT_TRUE(WaitUntil([&] { return Screen->OuterRect(Client) == StoredOuter; }))
      << "at " << ToString(Screen->OuterRect(Client));
}

}  // namespace
