#pragma once
// The fixture the on-screen tests share: a private screen per test, a program
// started on it, and looks at that program's window with one button.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ScreenSession.h"

// How gtest shows them in its messages.
inline void PrintTo(const TRect& R, std::ostream* Out) { *Out << ToString(R); }
inline void PrintTo(TWindowManager Wm, std::ostream* Out) { *Out << ToString(Wm); }

// A program's form on the screen: its client window and its one button.
struct TFormOnScreen {
  std::shared_ptr<TProcess> Process;  // shared with the fixture, which closes it after the test
  Window Client = 0;
  TRect Button;  // in client coordinates
};

class TScreenFixture : public testing::Test {
protected:
  // Skips the test, with the reason, when the window manager cannot run here.
  void StartScreen(TWindowManager Wm, const std::vector<std::string>& XvfbExtra = {}) {
    try {
      Screen = std::make_unique<TScreen>(Wm, XvfbExtra);
    } catch (const TWindowManagerMissing& Missing) {
      GTEST_SKIP() << Missing.what();
    }
  }
  // Closes what Open started, as a user would, and expects a clean exit: the
  // sanitizers and the memory checker report leaks only then.
  void TearDown() override;

  // Starts the program and waits for its form Caption to stand with its button
  // painted. Throws, with what the program said, when it does not come.
  TFormOnScreen Open(const std::vector<std::string>& Argv, const std::string& Caption, const TEnvChanges& Env = {},
                     const std::string& WorkDir = {});
  // Closes the form with the window manager's delete message and returns the
  // exit code, or empty when the program does not end.
  std::optional<int> CloseAndWait(const TFormOnScreen& F) const;

  TRect ClientArea(const TFormOnScreen& F) const { return Screen->ClientRect(F.Client); }
  TImage ClientImage(const TFormOnScreen& F) const { return Screen->Capture(ClientArea(F)); }
  // The button's middle, in root coordinates.
  int ButtonX(const TFormOnScreen& F) const { return ClientArea(F).X + F.Button.X + F.Button.W / 2; }
  int ButtonY(const TFormOnScreen& F) const { return ClientArea(F).Y + F.Button.Y + F.Button.H / 2; }
  void PressButton(const TFormOnScreen& F) const { Screen->Click(ButtonX(F), ButtonY(F)); }
  // Drawn pressed in: its outer top edge dark rather than light.
  bool ButtonSunken(const TFormOnScreen& F) const;

  // Waits until the client area outside the button is Expected, and says where
  // it differs when it never gets there.
  testing::AssertionResult ClientBecomes(const TFormOnScreen& F, const TImage& Expected) const;
  // The figure plotted, or the background alone, on a client area of the
  // form's size, taken afresh at each look: a window manager's frame may
  // still shrink the client after the window shows, and the figure is then
  // cut to the new size.
  testing::AssertionResult ShowsFigure(const TFormOnScreen& F) const;
  testing::AssertionResult ShowsNoFigure(const TFormOnScreen& F) const;

  // Moves keyboard focus to W: by hand without a window manager, else waits
  // for the window manager to have given it.
  testing::AssertionResult Focused(Window W) const;

  std::unique_ptr<TScreen> Screen;

private:
  testing::AssertionResult ClientShows(const TFormOnScreen& F, bool Plotted) const;
  std::vector<TFormOnScreen> Opened;
};
