// Input as any window system hands it over: routed by the form to its
// buttons, held back from forms under a modal one, errors to the
// application's handler; and the loop's own duties: present after each
// event, close the main form, outlive a window destroyed under its handler.

#include <gtest/gtest.h>

#include "Application.h"
#include "DrawnButton.h"
#include "HeadlessSession.h"

namespace {

TInputEvent Pointer(TInputKind Kind, int X, int Y) { return {Kind, X, Y}; }
TInputEvent Key(TInputKind Kind, TKey K, bool Repeat = false) { return {Kind, 0, 0, K, Repeat}; }

void Drain(THeadlessWindowSystem& S) {
  while (S.Pending()) Application.HandleMessage();
}

TDrawnButton& Face(TButton* B) { return *B->Driver()->DrawnButton(); }

}  // namespace

TEST(FormInput, ThePointerPressesTheButtonUnderItAndOnlyThatOne) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  // OK spans x 8..82: pressed on it, released on Quit, it is no click of either.
  S.PostInput(F, Pointer(TInputKind::PointerDown, 10, 10));
  S.PostInput(F, Pointer(TInputKind::PointerUp, 110, 10));
  // Pressed between the buttons, released on OK.
  S.PostInput(F, Pointer(TInputKind::PointerDown, 90, 10));
  S.PostInput(F, Pointer(TInputKind::PointerUp, 10, 10));
  S.PostInput(F, Pointer(TInputKind::PointerDown, 82, 32));
  Drain(S);
  EXPECT_TRUE(Face(F.OK).Down());
  S.PostInput(F, Pointer(TInputKind::PointerUp, 82, 32));
  Drain(S);
  EXPECT_EQ(std::make_pair(F.OKClicks, F.QuitClicks), std::make_pair(1, 0));
  EXPECT_FALSE(Face(F.OK).Down());
}

TEST(FormInput, KeysGoToTheFocusedButtonAndEscapeToTheCancelOne) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  S.PostInput(F, {TInputKind::FocusGained});
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Enter));
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Enter, true));  // a held Enter repeats its clicks
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Escape));
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Other));
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Space));
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Space, true));
  Drain(S);
  EXPECT_TRUE(Face(F.OK).Focused());
  EXPECT_FALSE(Face(F.Quit).Focused());
  EXPECT_TRUE(Face(F.OK).Down());
  EXPECT_EQ(std::make_pair(F.OKClicks, F.QuitClicks), std::make_pair(2, 1));
  S.PostInput(F, Key(TInputKind::KeyUp, TKey::Space));
  Drain(S);
  EXPECT_EQ(F.OKClicks, 3);
  // Focus leaves with Space held: its release went elsewhere, and nothing clicks.
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Space));
  S.PostInput(F, {TInputKind::FocusLost});
  S.PostInput(F, Key(TInputKind::KeyUp, TKey::Space));
  Drain(S);
  EXPECT_EQ(F.OKClicks, 3);
  EXPECT_FALSE(Face(F.OK).Down());
  EXPECT_FALSE(Face(F.OK).Focused());
}

TEST(FormInput, AModalFormTakesTheKeysAndTheOthersNoPointer) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  TForm Box(&Application);
  Box.Caption = "Box";
  auto* Yes = new TButton(&Box);
  Yes->TabOrder = 0;
  Yes->SetParent(&Box);
  int YesClicks = 0;
  Yes->OnClick = [&](TObject*) {
    ++YesClicks;
    Box.ModalResult = 6;
  };
  // The pointer on the main form is dropped; its keys reach the box.
  S.PostInput(F, Pointer(TInputKind::PointerDown, 10, 10));
  S.PostInput(F, Pointer(TInputKind::PointerUp, 10, 10));
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Enter));
  EXPECT_EQ(Box.ShowModal(), 6);
  EXPECT_EQ(YesClicks, 1);
  EXPECT_EQ(F.OKClicks, 0);
  EXPECT_EQ(Application.ModalForm(), nullptr);
  EXPECT_FALSE(S.WindowOf(Box)->Shown);
  // Once it is down, the main form has its pointer back.
  S.PostInput(F, Pointer(TInputKind::PointerDown, 10, 10));
  S.PostInput(F, Pointer(TInputKind::PointerUp, 10, 10));
  Drain(S);
  EXPECT_EQ(F.OKClicks, 1);
}

TEST(FormInput, AnErrorInAHandlerReachesTheApplicationAndTheLoopGoesOn) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  std::vector<std::string> Said;
  std::vector<TObject*> Senders;
  Application.OnException = [&](TObject* Sender, const std::exception& E) {
    Senders.push_back(Sender);
    Said.push_back(E.what());
  };
  F.OnOK = [] { throw EOutOfResources("Error creating window device context"); };
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Enter));
  S.Post([] { throw 42; });
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Escape));
  Drain(S);
  EXPECT_EQ(Said, (std::vector<std::string>{"Error creating window device context", "an unknown error"}));
  EXPECT_EQ(Senders.front(), &F);
  EXPECT_EQ(F.QuitClicks, 1);
}

TEST(FormInput, EachEventIsPresentedOnceItIsHandled) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  const int Before = S.Presents;
  int SeenDuringHandler = -1;
  F.OnOK = [&] { SeenDuringHandler = S.Presents; };
  S.PostInput(F, Key(TInputKind::KeyDown, TKey::Enter));
  Application.HandleMessage();
  EXPECT_EQ(SeenDuringHandler, Before);
  EXPECT_EQ(S.Presents, Before + 1);
}

TEST(FormInput, ClosingTheMainFormEndsTheLoop) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  S.Post([&] { F.Close(); });
  S.Post([] { ADD_FAILURE() << "ran after the main form closed"; });
  Application.Run();
  EXPECT_TRUE(Application.IsTerminated());
  EXPECT_EQ(S.Pending(), 1u);
}

TEST(FormInput, AWindowDestroyedUnderItsOwnHandlerLivesTillTheEventIsDone) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  TFormDriver* Driver = F.FormDriver();
  S.Post([&] {
    F.WindowDestroyed();
    // The handler goes on with its own driver, as a backend's does.
    EXPECT_EQ(Driver->ClientWidth(), F.Width);
    EXPECT_FALSE(F.HandleAllocated());
    EXPECT_FALSE(F.OK->HandleAllocated());
  });
  Application.HandleMessage();
  EXPECT_TRUE(Application.IsTerminated());
  EXPECT_THROW(F.Canvas.Pixels(1, 1) = clRed, EOutOfResources);
}

TEST(FormInput, TheDrawnButtonShowsItsStateOnTheForm) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  THeadlessForm& W = *S.WindowOf(F);
  // Raised: light top-left edge, dark bottom-right; the caption centred.
  EXPECT_EQ(W.GetPixel(8, 8), clBtnHighlight);
  EXPECT_EQ(W.GetPixel(82, 32), cl3DDkShadow);
  ASSERT_FALSE(W.Texts.empty());
  const int Advance = THeadlessWindowSystem::Advance(F.Font());
  EXPECT_EQ(W.Texts.front().X, 8 + (75 - 2 * Advance) / 2);
  S.PostInput(F, Pointer(TInputKind::PointerDown, 20, 20));
  S.PostInput(F, {TInputKind::FocusGained});
  Drain(S);
  EXPECT_EQ(W.GetPixel(8, 8), cl3DDkShadow);
  EXPECT_EQ(W.GetPixel(82, 32), clBtnHighlight);
  EXPECT_EQ(W.GetPixel(12, 12), clWindowText);  // the focus mark's first dot
  EXPECT_EQ(W.GetPixel(13, 12), clBtnFace);
  EXPECT_EQ(W.Texts.back().X, 8 + (75 - 2 * Advance) / 2 + 1);
}
