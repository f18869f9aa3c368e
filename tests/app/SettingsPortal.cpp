#include "SettingsPortal.h"

#include <filesystem>
#include <stdexcept>

namespace {

// What the portal answers for Kind, as gdbus prints it.
bool Says(const std::string& Answer, TPaletteKind Kind) {
  const bool Dark = Kind == TPaletteKind::Dark || Kind == TPaletteKind::HighContrastDark;
  const bool Contrast = Kind == TPaletteKind::HighContrastLight || Kind == TPaletteKind::HighContrastDark;
  return Answer.find(Dark ? "'color-scheme': <uint32 1>" : "'color-scheme': <uint32 0>") != std::string::npos &&
         Answer.find(Contrast ? "'high-contrast': <true>" : "'high-contrast': <false>") != std::string::npos;
}

}  // namespace

TSettingsPortal::TSettingsPortal(const TEnvChanges& ADisplay, TPaletteKind Kind) : DisplayEnv(ADisplay) {
  for (const char* Dir : {"/config", "/data", "/cache", "/runtime"}) std::filesystem::create_directories(Temp.Path() + Dir);
  std::filesystem::permissions(Temp.Path() + "/runtime", std::filesystem::perms::owner_all);
  Address = "unix:path=" + Temp.Path() + "/runtime/bus";
  Bus = std::make_unique<TProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + Address}, Own(),
      Temp.Path() + "/bus");
  if (!WaitUntil([&] { return std::filesystem::exists(Temp.Path() + "/runtime/bus"); }))
    throw std::runtime_error("the session bus never came up: " + Bus->Stderr());
  // Set before the portal starts, which reads them as it does.
  Ask(Kind);
}

TSettingsPortal::~TSettingsPortal() {
  if (Portal) Portal->Stop();
  Bus->Stop();
}

TEnvChanges TSettingsPortal::Own() const {
  const std::string& T = Temp.Path();
  TEnvChanges Env{{"DBUS_SESSION_BUS_ADDRESS", Address}, {"XDG_RUNTIME_DIR", T + "/runtime"},
                  {"XDG_CONFIG_HOME", T + "/config"},   {"XDG_DATA_HOME", T + "/data"},
                  {"XDG_CACHE_HOME", T + "/cache"},     {"HOME", T},
                  {"GSETTINGS_BACKEND", "keyfile"},     {"XDG_CURRENT_DESKTOP", "GNOME"},
                  // Nothing of the accessibility bus: only the settings are looked at.
                  {"NO_AT_BRIDGE", "1"},                {"GTK_A11Y", "none"}};
  Env.insert(Env.end(), DisplayEnv.begin(), DisplayEnv.end());
  return Env;
}

TEnvChanges TSettingsPortal::Environment() const { return {{"DBUS_SESSION_BUS_ADDRESS", Address}}; }

void TSettingsPortal::Set(const char* Schema, const char* Key, const char* Value) {
  TProcess Gsettings({"gsettings", "set", Schema, Key, Value}, Own(), Temp.Path() + "/gsettings");
  if (Gsettings.WaitForExit() != 0) throw std::runtime_error("gsettings failed: " + Gsettings.Stderr());
}

std::string TSettingsPortal::Answer() {
  TProcess Gdbus({"gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
                  "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.portal.Settings.ReadAll",
                  "['org.freedesktop.appearance', 'org.gnome.desktop.a11y.interface']"},
                 Own(), Temp.Path() + "/gdbus");
  Gdbus.WaitForExit();
  return Gdbus.Stdout() + Gdbus.Stderr();
}

void TSettingsPortal::Ask(TPaletteKind Kind) {
  const bool Dark = Kind == TPaletteKind::Dark || Kind == TPaletteKind::HighContrastDark;
  const bool Contrast = Kind == TPaletteKind::HighContrastLight || Kind == TPaletteKind::HighContrastDark;
  Set("org.gnome.desktop.interface", "color-scheme", Dark ? "prefer-dark" : "default");
  Set("org.gnome.desktop.a11y.interface", "high-contrast", Contrast ? "true" : "false");
  if (!Portal)
    Portal = std::make_unique<TProcess>(std::vector<std::string>{"/usr/libexec/xdg-desktop-portal", "--replace"},
                                        Own(), Temp.Path() + "/portal");
  std::string Said;
  if (!WaitUntil([&] { return Says(Said = Answer(), Kind); }, WaitLimit, 100ms))
    throw std::runtime_error("the portal does not say the settings: " + Said + Portal->Stderr());
}
