// What a screen reader meets, as the layer builds it on any window system:
// the tree, its states, the click action, the words for a drawing, and the
// events a reader follows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Accessible.h"
#include "Application.h"
#include "DrawnButton.h"
#include "ErrorBox.h"
#include "HeadlessSession.h"

namespace {

struct TNotice {
  TAccessible Object;
  TAccessibleEvent Event;
  bool On;
  bool operator==(const TNotice&) const = default;
};

class TRecorder : public TAccessibilityListener {
public:
  TRecorder() { AccessibilityListener = this; }
  ~TRecorder() override { AccessibilityListener = nullptr; }
  void Notify(const TAccessible& Object, TAccessibleEvent Event, bool On) override {
    Notices.push_back({Object, Event, On});
  }
  bool Got(const TAccessible& Object, TAccessibleEvent Event, bool On = true) const {
    return std::find(Notices.begin(), Notices.end(), TNotice{Object, Event, On}) != Notices.end();
  }
  std::vector<TNotice> Notices;
};

void Drain(THeadlessWindowSystem& S) {
  while (S.Pending()) Application.HandleMessage();
}

// A drawing the way the figure makes one: pixels, then what they show.
void Draw(TForm& F, int X, int Y, int Count, const std::string& What) {
  for (int I = 0; I < Count; ++I) F.Canvas.Pixels(X + I, Y) = clRed;
  F.Canvas.Describe(What);
}

}  // namespace

TEST(Accessible, TheTreeIsTheShownFormsWithTheirButtonsAndDrawing) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  const TAccessible App = TAccessible::ApplicationObject();
  EXPECT_TRUE(App.Children().empty()) << "nothing before the form shows";

  TRecorder R;
  F.Show();
  S.PostInput(F, {TInputKind::FocusGained});
  Drain(S);
  const TAccessible Frame = TAccessible::FrameOf(F), OK = TAccessible::ButtonOf(*F.OK),
                    Quit = TAccessible::ButtonOf(*F.Quit), Drawing = TAccessible::DrawingOf(F);
  EXPECT_EQ(App.Children(), std::vector<TAccessible>{Frame});
  EXPECT_EQ(Frame.Children(), (std::vector<TAccessible>{OK, Quit, Drawing}));
  EXPECT_EQ(Frame.Role(), TAccessibleRole::Frame);
  EXPECT_EQ(Frame.Name(), "Probe");
  EXPECT_EQ(OK.Role(), TAccessibleRole::PushButton);
  EXPECT_EQ(OK.Name(), "OK");
  EXPECT_EQ(Quit.IndexInParent(), 1);
  EXPECT_EQ(Drawing.Parent(), Frame);
  // Found again by kind and number, as a reader's path names them; numbers are
  // the program's own, one per object.
  EXPECT_EQ(TAccessible::Find(TAccessible::TKind::Button, Quit.Number()), Quit);
  EXPECT_FALSE(TAccessible::Find(TAccessible::TKind::Button, Frame.Number()));
  EXPECT_NE(Frame.Number(), Drawing.Number());
  EXPECT_NE(OK.Number(), Quit.Number());
  EXPECT_EQ(OK.Number(), TAccessible::ButtonOf(*F.OK).Number());

  const unsigned Shown = asEnabled | asSensitive | asShowing | asVisible;
  EXPECT_EQ(Frame.States(), Shown | asActive | asResizable);
  EXPECT_EQ(OK.States(), Shown | asFocusable | asFocused | asDefault);
  EXPECT_EQ(Quit.States(), Shown | asFocusable);
  EXPECT_EQ(OK.Extents(false), (TAccessibleRect{8, 8, 75, 25}));
  // The largest part of the client area beside the buttons: below them.
  EXPECT_EQ(Drawing.Extents(false), (TAccessibleRect{0, 33, F.ClientWidth(), F.ClientHeight() - 33}));
  EXPECT_TRUE(OK.GrabFocus());
  EXPECT_FALSE(Drawing.GrabFocus());

  EXPECT_TRUE(R.Got(Frame, TAccessibleEvent::Shown));
  EXPECT_TRUE(R.Got(Frame, TAccessibleEvent::Activated));
  EXPECT_TRUE(R.Got(OK, TAccessibleEvent::Focused));

  S.PostInput(F, {TInputKind::FocusLost});
  Drain(S);
  EXPECT_TRUE(R.Got(Frame, TAccessibleEvent::Activated, false));
  EXPECT_TRUE(R.Got(OK, TAccessibleEvent::Focused, false));
  EXPECT_FALSE(OK.States() & asFocused);
}

TEST(Accessible, ClickPressesAsThePointerDoes) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  TRecorder R;
  const TAccessible OK = TAccessible::ButtonOf(*F.OK);
  EXPECT_EQ(OK.ActionCount(), 1);
  EXPECT_EQ(OK.ActionName(0), "click");
  EXPECT_EQ(TAccessible::FrameOf(F).ActionCount(), 0);
  EXPECT_FALSE(OK.DoAction(1));

  ASSERT_TRUE(OK.DoAction(0));
  EXPECT_EQ(F.OKClicks, 1);
  // The face went down and came up, as under the pointer.
  EXPECT_TRUE(R.Got(OK, TAccessibleEvent::Pressed, true));
  EXPECT_TRUE(R.Got(OK, TAccessibleEvent::Pressed, false));
  EXPECT_FALSE(F.OK->Driver()->DrawnButton()->Down());

  // An exception from the handler goes to the application, as the pointer's would.
  std::string Caught;
  Application.OnException = [&](TObject*, const std::exception& E) { Caught = E.what(); };
  F.OnOK = [] { throw Exception("refused"); };
  EXPECT_TRUE(OK.DoAction(0));
  EXPECT_EQ(Caught, "refused");
  Application.OnException = nullptr;
  F.OnOK = nullptr;
  Drain(S);
}

TEST(Accessible, TheDrawingIsDescribedUntilRepaintsEraseIt) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  S.PostInput(F, {TInputKind::FocusGained});
  Drain(S);
  const TAccessible Drawing = TAccessible::DrawingOf(F), OK = TAccessible::ButtonOf(*F.OK),
                    Quit = TAccessible::ButtonOf(*F.Quit);
  TRecorder R;
  EXPECT_EQ(Drawing.Description(), "");

  Draw(F, 200, 100, 20, "a red line");
  EXPECT_EQ(Drawing.Description(), "a red line");
  // The focused button says it too: a reader speaks its changes.
  EXPECT_EQ(OK.Description(), "a red line");
  EXPECT_EQ(Quit.Description(), "");
  EXPECT_TRUE(R.Got(Drawing, TAccessibleEvent::DescriptionChanged));
  EXPECT_TRUE(R.Got(OK, TAccessibleEvent::DescriptionChanged));

  // Erased in part, in whole; drawn again, whole again.
  F.ClientErased(0, 0, 205, 200);
  EXPECT_EQ(Drawing.Description(), "part of a red line");
  F.ClientErased(0, 0, 10, 10);  // touches none of it
  EXPECT_EQ(Drawing.Description(), "part of a red line");
  Draw(F, 200, 100, 20, "a red line");
  EXPECT_EQ(Drawing.Description(), "a red line");
  Draw(F, 10, 150, 5, "a short one");
  EXPECT_EQ(Drawing.Description(), "a red line; a short one");
  R.Notices.clear();
  S.WindowOf(F)->Repaint();
  EXPECT_EQ(Drawing.Description(), "");
  EXPECT_TRUE(R.Got(OK, TAccessibleEvent::DescriptionChanged));

  // A repaint in parts is said once, after its last part, and a drawing it
  // erases whole is never "part of" anything on the way.
  Draw(F, 200, 100, 20, "a red line");
  R.Notices.clear();
  F.ClientErased(0, 0, 205, 200, true);
  EXPECT_FALSE(R.Got(Drawing, TAccessibleEvent::DescriptionChanged));
  F.ClientErased(205, 0, 100, 200);
  EXPECT_EQ(Drawing.Description(), "");
  EXPECT_EQ(std::count(R.Notices.begin(), R.Notices.end(), TNotice{Drawing, TAccessibleEvent::DescriptionChanged, true}), 1);

  // Pixels outside the client area show nothing, so nothing is said of them.
  Draw(F, 5000, 5000, 3, "off the window");
  EXPECT_EQ(Drawing.Description(), "");
}

TEST(Accessible, NothingIsKeptWhileNoOneListens) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  Drain(S);
  ASSERT_EQ(AccessibilityListener, nullptr);
  Draw(F, 200, 100, 20, "a red line");
  EXPECT_EQ(TAccessible::DrawingOf(F).Description(), "");
}

// Under the error box the main form takes no input, and says so: its button
// is neither enabled nor sensitive and refuses a click and the focus. The box
// is an alert of its message, a label with its own place, and its button.
TEST(Accessible, AModalBoxBlocksTheFormsBehindItAndIsAnAlertOfItsMessage) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  Drain(S);
  TRecorder R;
  const TAccessible Frame = TAccessible::FrameOf(F), OK = TAccessible::ButtonOf(*F.OK);
  const unsigned Input = asEnabled | asSensitive;
  ASSERT_EQ(OK.States() & Input, Input);
  bool Seen = false;
  S.Post([&] {
    TForm* Box = S.ShownForm(Application.Title);
    ASSERT_NE(Box, nullptr);
    for (const TAccessible& A : {Frame, OK, TAccessible::DrawingOf(F)}) EXPECT_EQ(A.States() & Input, 0u);
    EXPECT_FALSE(OK.CanDoAction(0));
    EXPECT_FALSE(OK.DoAction(0));
    EXPECT_FALSE(OK.GrabFocus());
    EXPECT_EQ(F.OKClicks, 0);

    auto& E = dynamic_cast<TErrorBox&>(*Box);
    const TAccessible Alert = TAccessible::FrameOf(E), Message = TAccessible::TextOf(E),
                      Close = TAccessible::ButtonOf(E.OK());
    EXPECT_EQ(Alert.Role(), TAccessibleRole::Alert);
    EXPECT_EQ(Alert.Children(), (std::vector<TAccessible>{Message, Close}));
    EXPECT_EQ(Message.Role(), TAccessibleRole::Label);
    EXPECT_EQ(Message.Text(), "Error creating window device context");
    EXPECT_FALSE(TAccessible::Find(TAccessible::TKind::Drawing, TAccessible::DrawingOf(E).Number()));
    const TAccessibleRect Place = Message.Extents(false), Button = Close.Extents(false);
    EXPECT_EQ(Place.X, E.TextLeft());
    EXPECT_EQ(Place.Y, E.TextTop());
    EXPECT_EQ(Place.Height, E.LineHeight());
    EXPECT_LE(Place.Y + Place.Height, Button.Y) << "the message is above its button";
    EXPECT_EQ(Close.States() & Input, Input);
    EXPECT_TRUE(Close.GrabFocus());
    Seen = true;
    EXPECT_TRUE(Close.DoAction(0));
  });
  Application.ShowException(Exception("Error creating window device context"));
  EXPECT_TRUE(Seen);
  EXPECT_EQ(OK.States() & Input, Input);
  EXPECT_TRUE(OK.DoAction(0));
  EXPECT_EQ(F.OKClicks, 1);
}
