#pragma once
// A private kwin_wayland for one on-screen test: its virtual backend, one
// output of the given size in surface units at a fractional scale, on a session bus
// of its own. Debian's binary carries a file capability, which a user's
// session does not need: a copy without it is what runs. Looked at through
// kwin's own screenshot interface on that bus, and driven through its fake
// input protocol, which kwin offers a test with its checks turned off.

#include <memory>
#include <string>
#include <vector>

#include "ScreenSession.h"

class TKWin {
public:
  TKWin(double Scale, int Width, int Height);
  ~TKWin();
  TKWin(const TKWin&) = delete;
  TKWin& operator=(const TKWin&) = delete;

  const int Width, Height;

  TEnvChanges ClientEnv() const;
  std::unique_ptr<TProcess> Start(const std::vector<std::string>& Argv, const TEnvChanges& Env = {});

  // The output as it shows now, in its own pixels; empty when kwin would not say.
  TImage Capture();
  // A left click at X, Y of the output in surface units.
  void Click(double X, double Y);

private:
  TTempDir Temp;
  std::string RuntimeDir, Socket, BusAddress;
  std::unique_ptr<TProcess> Compositor;
  // The fake input's connection, kept so that the seat keeps its pointer.
  struct TInput;
  std::unique_ptr<TInput> Input;
};
