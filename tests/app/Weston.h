#pragma once
// A private weston for one on-screen test: its own runtime folder and socket,
// no XWayland, a plain background and no panel. Headless, it renders with
// pixman and is looked at through weston-screenshooter; on its X11 backend it
// runs as a window on a private Xvfb, which gives it a seat: the test looks
// at that window and drives it through XTest.

#include <memory>
#include <string>
#include <vector>

#include "ScreenSession.h"

enum class TWestonBackend { Headless, X11 };

// The background weston shows around windows.
constexpr std::uint32_t WestonBackground = 0x204060;
// The tests park the pointer in the output's bottom-right corner, and weston
// draws it there: a square this wide is left out of what they look at.
constexpr int PointerCorner = 64;

class TWeston {
public:
  // Width and Height are the output's, in surface units; Scale is its integer scale.
  TWeston(TWestonBackend Backend, int Scale = 1, int Width = 640, int Height = 480);
  ~TWeston();
  TWeston(const TWeston&) = delete;
  TWeston& operator=(const TWeston&) = delete;

  const TWestonBackend Backend;
  const int Scale, Width, Height;

  // For a client of this compositor, with no X display at all.
  TEnvChanges ClientEnv() const;
  std::unique_ptr<TProcess> Start(const std::vector<std::string>& Argv, const TEnvChanges& Env = {});

  // The output as it shows now, in its pixels (Width × Scale across).
  TImage Capture();
  // The X11 backend's screen, for input; null when headless.
  TScreen* X() const { return Screen.get(); }

  // Kills the compositor with Signal and returns once it is gone.
  void Kill(int Signal);

private:
  std::unique_ptr<TScreen> Screen;
  TTempDir Temp;
  std::string RuntimeDir, Socket;
  std::unique_ptr<TProcess> Compositor;
};

// A toplevel as it shows on the output: its whole rectangle and, inside its
// frame, its client area, both in output pixels.
struct TWaylandWindow {
  TRect Outer, Client;
};

// The one window on Image, found as what is not background; false when none.
// The pointer's corner (bottom right, where the tests park it) is left out.
bool FindWindow(const TImage& Image, std::uint32_t ClientColor, TWaylandWindow& Found);

TImage Crop(const TImage& Image, const TRect& R);

// A binary 8-bit PPM, as ImageMagick and grim write it; throws when it is not one.
TImage ParsePpm(const std::string& Data);
