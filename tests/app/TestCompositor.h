#pragma once
// Running the program against the tests' own compositor (HostileCompositor.cpp).

#include <memory>
#include <string>
#include <vector>

#include "ScreenSession.h"

// The environment that points a Wayland client at the compositor's socket in
// a private runtime folder made under Temp, with no X display to fall back on
// and no accessibility bus.
TEnvChanges TestCompositorEnv(const TTempDir& Temp);

// Starts the compositor with Arguments and returns once it takes connections,
// or once it has gone.
std::unique_ptr<TProcess> StartTestCompositor(const std::vector<std::string>& Arguments, const TEnvChanges& Env,
                                              const std::string& LogStem);
