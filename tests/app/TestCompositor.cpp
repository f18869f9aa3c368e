/*
 * Builds the environment and launches the compositor program with it, blocking until its standard
 * output opens with a ready line or it exits.
 */
#include "TestCompositor.h"

#include <unistd.h>

#include <filesystem>

TEnvChanges TestCompositorEnv(const TTempDir& Temp) {
  const std::string Runtime = Temp.Path() + "/runtime";
  std::filesystem::create_directories(Runtime);
  std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all);
  // An inherited WAYLAND_SOCKET would win over WAYLAND_DISPLAY in libwayland, so it is unset; the
  // process id keeps parallel test processes' socket names apart.
  return {{"XDG_RUNTIME_DIR", Runtime},
          {"WAYLAND_DISPLAY", "hostile-" + std::to_string(getpid())},
          {"WAYLAND_SOCKET", std::nullopt},
          {"DISPLAY", std::nullopt},
          {"NO_AT_BRIDGE", "1"}};
}

std::unique_ptr<TProcess> StartTestCompositor(const std::vector<std::string>& Arguments, const TEnvChanges& Env,
                                              const std::string& LogStem) {
  std::vector<std::string> Argv{HOSTILE_COMPOSITOR_PATH};
  Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
  auto Compositor = std::make_unique<TProcess>(Argv, Env, LogStem);
  // Without the Running check, a compositor that died at startup would be waited for in vain.
  WaitUntil([&] { return Compositor->Stdout().starts_with("ready\n") || !Compositor->Running(); });
  return Compositor;
}
