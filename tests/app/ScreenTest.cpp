#include "ScreenTest.h"

#include <stdexcept>

#include "Graphics.h"

void TScreenFixture::TearDown() {
  for (const TFormOnScreen& F : Opened) {
    if (!F.Process->Running() || !Screen->Dpy()) continue;
    std::optional<int> Code = CloseAndWait(F);
    EXPECT_EQ(Code, std::optional<int>(0)) << "closing the program at the end of the test; it said:\n"
                                           << F.Process->Stderr();
  }
  Opened.clear();
}

std::optional<int> TScreenFixture::CloseAndWait(const TFormOnScreen& F) const {
  Screen->SendDeleteWindow(F.Client);
  return F.Process->WaitForExit();
}

TFormOnScreen TScreenFixture::Open(const std::vector<std::string>& Argv, const std::string& Caption,
                                   const TEnvChanges& Env, const std::string& WorkDir) {
  TFormOnScreen F;
  F.Process = Screen->Start(Argv, Env, WorkDir);
  F.Client = Screen->WaitForWindow(Caption);
  if (!F.Client)
    throw std::runtime_error("no window \"" + Caption + "\" came up; the program said: " + F.Process->Stderr());
  bool Painted = WaitUntil([&] {
    std::vector<Window> Kids = Screen->Children(F.Client);
    if (Kids.size() != 1) return false;
    XWindowAttributes A;
    if (!XGetWindowAttributes(Screen->Dpy(), Kids[0], &A) || A.map_state != IsViewable) return false;
    F.Button = {A.x, A.y, A.width, A.height};
    // Painted once its bevel shows: the server alone gives it a flat face.
    TRect Client = ClientArea(F);
    TImage Corner = Screen->Capture({Client.X + F.Button.X, Client.Y + F.Button.Y, 2, 1});
    return Corner.At(1, 0) == ScreenRgb(clBtnHighlight);
  });
  if (!Painted) throw std::runtime_error("the button of \"" + Caption + "\" was never painted");
  // openbox focuses a new window a little after showing it: start where a
  // user would, once it has.
  if (Screen->Wm == TWindowManager::Openbox && !WaitUntil([&] { return Screen->Focus() == F.Client; }))
    throw std::runtime_error("openbox never focused \"" + Caption + "\"");
  Opened.push_back(F);
  return F;
}

bool TScreenFixture::ButtonSunken(const TFormOnScreen& F) const {
  TRect Client = ClientArea(F);
  TImage Top = Screen->Capture({Client.X + F.Button.X + F.Button.W / 2, Client.Y + F.Button.Y, 1, 1});
  return Top.At(0, 0) == ScreenRgb(cl3DDkShadow);
}

testing::AssertionResult TScreenFixture::ClientBecomes(const TFormOnScreen& F, const TImage& Expected) const {
  std::string Diff;
  WaitUntil([&] {
    Diff = Differences(ClientImage(F), Expected, F.Button);
    return Diff.empty();
  });
  if (Diff.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "client area " << ToString(ClientArea(F)) << ": " << Diff;
}

testing::AssertionResult TScreenFixture::ShowsFigure(const TFormOnScreen& F) const { return ClientShows(F, true); }

testing::AssertionResult TScreenFixture::ShowsNoFigure(const TFormOnScreen& F) const { return ClientShows(F, false); }

testing::AssertionResult TScreenFixture::ClientShows(const TFormOnScreen& F, bool Plotted) const {
  std::string Diff;
  TRect R;
  WaitUntil([&] {
    R = ClientArea(F);
    Diff = Differences(Screen->Capture(R), ExpectedClient(R.W, R.H, Plotted), F.Button);
    return Diff.empty();
  });
  if (Diff.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "client area " << ToString(R) << ": " << Diff;
}

testing::AssertionResult TScreenFixture::Focused(Window W) const {
  if (Screen->Wm == TWindowManager::Bare) Screen->GiveFocus(W);
  if (WaitUntil([&] { return Screen->Focus() == W; })) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the keyboard focus went to window " << Screen->Focus() << ", not " << W;
}
