#pragma once
// What the conformance suite (ConformanceTest.cpp) needs of a window system:
// one scenario is written once there, and each backend's driver here says how
// a user does each step on that system and how the screen shows the result.
//
// The program a driver starts is the main window (456x426, one button) whose
// first press fails into the error box and whose later presses plot the
// figure: tests/app/FailOnce.cpp, or its equal in process for the headless
// system.
//
// Rules for a driver:
//  - Pixels are device pixels as the system shows them, 0xRRGGBB (TImage),
//    places are in the client area's own device pixels.
//  - Every step returns once the system has taken the request; the suite polls
//    what it looks at (Client, Button, Box) until it is as expected, within
//    WaitLimit, so a driver need not wait for the program to have answered.
//  - Start stops with an exception (the program's words in it) when the window
//    does not show; the destructor stops whatever the driver started, by id.
//
// Adding a system (the page in a browser): implement
// TBackend in a file of its own and add an entry to Backends() in
// Backends.cpp, with the densities the system can offer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Palette.h"
#include "ScreenSession.h"

// The error box as shown: its client area's size and its OK button's place.
struct TBoxLook {
  int Width = 0, Height = 0;
  TRect OK;
  friend bool operator==(const TBoxLook&, const TBoxLook&) = default;
};
std::string ToString(const TBoxLook& Box);

class TBackend {
public:
  virtual ~TBackend() = default;

  // Starts the program on a screen of Ppi device pixels per inch (96 times
  // the screen's scale); returns once its form shows with its button painted.
  virtual void Start(int Ppi) = 0;
  // The main form's client area as the screen shows it now.
  virtual TImage Client() = 0;
  // The main form's button, in the client area.
  virtual TRect Button() = 0;
  // A click in the middle of the button.
  virtual void Press() = 0;

  // Where covering the window and uncovering it has the program repaint it
  // (not where the system keeps its own copy of the window).
  virtual bool CoverErases() const { return true; }
  virtual void Cover() = 0;
  // The user gives the client area this size.
  virtual void Resize(int Width, int Height) = 0;

  // Whether the screen's density can change while the program runs here.
  virtual bool ChangesDensity() const { return true; }
  // The screen the window is on takes another density.
  virtual void ChangeDensity(int Ppi) = 0;

  // Whether the driver can have the desktop ask for another palette.
  virtual bool ChangesPalette() const { return true; }
  // The desktop asks for another palette (Palette.h) as its users set it:
  // dark, high contrast. The program starts in the light one.
  virtual void ChangePalette(TPaletteKind Kind) = 0;

  // Whether the error box is the layer's, fitted like the main form and
  // following a change; not where it is the system's own message box, which
  // the system scales.
  virtual bool BoxFollowsDensity() const { return true; }
  // The error box once it shows; none while it does not.
  virtual std::optional<TBoxLook> Box() = 0;
  // Its client area as the screen shows it; none while it does not show, or
  // where the driver cannot look at it.
  virtual std::optional<TImage> BoxClient() { return std::nullopt; }
  // Presses its OK button.
  virtual void CloseBox() = 0;

  // Closes the main form as a user would; the program's exit code, none when
  // it does not end.
  virtual std::optional<int> Close() = 0;
  // What the program said on standard error, for failure messages.
  virtual std::string Said() { return {}; }
};

struct TBackendEntry {
  std::string Name;
  std::vector<int> Densities;
  std::function<std::unique_ptr<TBackend>()> Make;
};

// Every backend this build can drive.
const std::vector<TBackendEntry>& Backends();

// The drivers, each in a file of its name.
std::unique_ptr<TBackend> MakeHeadlessBackend();
std::unique_ptr<TBackend> MakeX11Backend();
std::unique_ptr<TBackend> MakeX11OpenboxBackend();
std::unique_ptr<TBackend> MakeWineBackend();
std::unique_ptr<TBackend> MakeSwayBackend();
std::unique_ptr<TBackend> MakeWestonBackend();
