#include "Sway.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// sway will not run as root: there it runs as nobody, in folders nobody owns.
std::vector<std::string> AsUser(std::vector<std::string> Argv, const std::string& Owned) {
  if (geteuid() != 0) return Argv;
  // Into the scratch folder that holds Owned, nobody may only pass.
  std::filesystem::permissions(std::filesystem::path(Owned).parent_path(), std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  const passwd* Nobody = getpwnam("nobody");
  if (!Nobody) throw std::runtime_error("sway will not run as root, and there is no user nobody");
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Owned))
    if (chown(Entry.path().c_str(), Nobody->pw_uid, Nobody->pw_gid) != 0) throw std::runtime_error("chown failed");
  if (chown(Owned.c_str(), Nobody->pw_uid, Nobody->pw_gid) != 0) throw std::runtime_error("chown failed");
  std::vector<std::string> Wrapped{"setpriv", "--reuid=" + std::to_string(Nobody->pw_uid),
                                   "--regid=" + std::to_string(Nobody->pw_gid), "--clear-groups"};
  Wrapped.insert(Wrapped.end(), Argv.begin(), Argv.end());
  return Wrapped;
}

}  // namespace

TSway::TSway(int Outputs) {
  const std::string Home = Temp.Path() + "/home";
  RuntimeDir = Home + "/runtime";
  std::filesystem::create_directories(RuntimeDir);
  std::filesystem::permissions(RuntimeDir, std::filesystem::perms::owner_all);
  Socket = "parabola-sway-" + std::to_string(getpid());
  const std::string Config = Home + "/config";
  std::ofstream(Config) << "output * bg #204060 solid_color\n"
                           "default_border none\ndefault_floating_border none\nfocus_follows_mouse no\n"
                           "for_window [app_id=\".*\"] floating enable, move position 10 10\n";
  std::vector<std::string> Argv{"sway", "--config", Config};
  TEnvChanges Env{{"XDG_RUNTIME_DIR", RuntimeDir}, {"HOME", Home}, {"XDG_CONFIG_HOME", Home},
                  {"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", std::nullopt},
                  {"SWAYSOCK", std::nullopt}, {"WLR_BACKENDS", "headless"},
                  {"WLR_HEADLESS_OUTPUTS", std::to_string(Outputs)}, {"WLR_RENDERER", "pixman"},
                  {"WLR_LIBINPUT_NO_DEVICES", "1"}};
  Compositor = std::make_unique<TProcess>(AsUser(Argv, Home), Env, Temp.Path() + "/sway");
  // Its command socket, named by sway's user and process, is there once it takes commands.
  if (!WaitUntil([&] {
        for (const auto& Entry : std::filesystem::directory_iterator(RuntimeDir))
          if (Entry.path().filename().string().starts_with("sway-ipc.")) IpcSocket = Entry.path().string();
        return !Compositor->Running() || (!IpcSocket.empty() && Command("nop"));
      }) ||
      !Compositor->Running())
    throw std::runtime_error("sway did not start: " + Compositor->Stderr());
  // wlroots names its headless outputs by their number, and the socket by the first free one.
  for (const auto& Entry : std::filesystem::directory_iterator(RuntimeDir))
    if (Entry.path().filename().string().starts_with("wayland-") && Entry.path().extension() != ".lock")
      Socket = Entry.path().filename().string();
  for (int I = 1; I <= Outputs; ++I)
    if (!Command("output HEADLESS-" + std::to_string(I) + " mode " + std::to_string(OutputWidth) + "x" +
                 std::to_string(OutputHeight) + " position " + std::to_string((I - 1) * OutputWidth) + " 0 scale 1"))
      throw std::runtime_error("sway did not take its outputs' layout: " + Compositor->Stderr());
  Command("focus output HEADLESS-1");
}

TSway::~TSway() { Compositor.reset(); }

TEnvChanges TSway::ClientEnv() const {
  return {{"XDG_RUNTIME_DIR", RuntimeDir}, {"WAYLAND_DISPLAY", Socket}, {"WAYLAND_SOCKET", std::nullopt},
          {"DISPLAY", std::nullopt}, {"SWAYSOCK", IpcSocket}};
}

std::unique_ptr<TProcess> TSway::Start(const std::vector<std::string>& Argv, const TEnvChanges& Env) {
  static int Started = 0;
  TEnvChanges All = ClientEnv();
  All.insert(All.end(), Env.begin(), Env.end());
  return std::make_unique<TProcess>(ProgramCommand(Argv), All, Temp.Path() + "/program" + std::to_string(++Started));
}

bool TSway::Command(const std::string& Command) {
  static int Sent = 0;
  const std::string Stem = Temp.Path() + "/swaymsg" + std::to_string(++Sent);
  TProcess Msg({"swaymsg", "--socket", IpcSocket, Command}, ClientEnv(), Stem);
  return Msg.WaitForExit() == 0;
}

TImage TSway::Capture(const std::string& Output) {
  static int Taken = 0;
  const std::string Shot = Temp.Path() + "/shot" + std::to_string(++Taken) + ".ppm";
  TProcess Grim({"grim", "-t", "ppm", "-o", Output, Shot}, ClientEnv(), Temp.Path() + "/grim");
  if (Grim.WaitForExit() != 0) return {};
  TImage Image = ParsePpm(ReadFile(Shot));
  std::filesystem::remove(Shot);
  // grim rounds the output's size in surface units: a row or column past the
  // output's own pixels is none of them.
  if (Image.W < OutputWidth || Image.H < OutputHeight) return {};
  return Crop(Image, {0, 0, OutputWidth, OutputHeight});
}

void TSway::Type(const std::string& Key) {
  // The compositor hands the new keyboard's keymap to the window first: the
  // key waits a moment for it.
  TProcess Typed({"wtype", "-s", "200", "-k", Key}, ClientEnv(), Temp.Path() + "/wtype");
  Typed.WaitForExit();
}
