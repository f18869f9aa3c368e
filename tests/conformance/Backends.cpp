#include "Backend.h"

// The densities a screen really has: whole and fractional scales of 96.
const std::vector<TBackendEntry>& Backends() {
  static const std::vector<TBackendEntry> All = {
      {"Headless", {96, 120, 144, 192, 240, 252}, MakeHeadlessBackend},
      // Xft.dpi, as a desktop's settings give it.
      {"X11", {96, 120, 144, 192, 240}, MakeX11Backend},
      // LogPixels, as the system's display settings give it.
      {"Wine", {96, 120, 144, 192, 240}, MakeWineBackend},
  };
  return All;
}
