#pragma once
// A private sway for one on-screen test, on wlroots' headless backend: side by
// side outputs of 768 × 576 pixels named HEADLESS-1, HEADLESS-2, ..., each
// set to its scale while the test runs, windows floating, no frames, the
// background WestonBackground's colour so that Weston.h's finders serve here
// too. Looked at through grim, one output at a time; keys typed with wtype's
// virtual keyboard, as the headless backend has no input devices.

#include <memory>
#include <string>
#include <vector>

#include "ScreenSession.h"
#include "Weston.h"

class TSway {
public:
  explicit TSway(int Outputs);
  ~TSway();
  TSway(const TSway&) = delete;
  TSway& operator=(const TSway&) = delete;

  // Whole in surface units at scales 1, 2 and 3.
  static constexpr int OutputWidth = 768, OutputHeight = 576;

  TEnvChanges ClientEnv() const;
  std::unique_ptr<TProcess> Start(const std::vector<std::string>& Argv, const TEnvChanges& Env = {});

  // A command as swaymsg takes it ("output HEADLESS-2 scale 2"); false when sway refused it.
  bool Command(const std::string& Command);
  // The output as it shows now, in its own pixels.
  TImage Capture(const std::string& Output);
  // A key pressed and released on the focused window ("space").
  void Type(const std::string& Key);

private:
  TTempDir Temp;
  std::string RuntimeDir, Socket, IpcSocket;
  std::unique_ptr<TProcess> Compositor;
};
