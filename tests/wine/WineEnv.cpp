#include "WineEnv.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// The fixture writes the prefix's folder into WINE_PREFIX_PATH_FILE.
std::string PrefixDir() {
  std::ifstream In(WINE_PREFIX_PATH_FILE);
  std::string Dir;
  std::getline(In, Dir);
  if (Dir.empty()) throw std::runtime_error("no Wine prefix: the wine_prefix fixture makes it");
  return Dir;
}

}  // namespace

TEnvChanges WineEnv() {
  const std::string Dir = PrefixDir();
  return {{"WINEPREFIX", Dir + "/prefix"},
          // Debian's wineserver leaves a wine-XXXXXX folder in TMPDIR: in the
          // run's folder, it goes with the prefix.
          {"TMPDIR", Dir + "/tmp"},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=d"},
          // No session bus: one started on demand would outlive the test.
          {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
}
