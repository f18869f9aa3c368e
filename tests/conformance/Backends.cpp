#include "Backend.h"

// The densities a screen really has: whole and fractional scales of 96.
const std::vector<TBackendEntry>& Backends() {
  static const std::vector<TBackendEntry> All = {
      {"Headless", {96, 120, 144, 192, 240, 252}, MakeHeadlessBackend},
      // Xft.dpi, as a desktop's settings give it.
      {"X11", {96, 120, 144, 192, 240}, MakeX11Backend},
      // The same under a window manager, whose frame and placement come between.
      {"X11Openbox", {96, 192}, MakeX11OpenboxBackend},
      // LogPixels, as the system's display settings give it.
      {"Wine", {96, 120, 144, 192, 240}, MakeWineBackend},
      // An output's scale under sway: whole ones, as sway offers no fractional
      // scale protocol and would blend the pixels of a fractional one.
      {"WaylandSway", {96, 192}, MakeSwayBackend},
      // weston's whole output scale, given at its start.
      {"WaylandWeston", {96, 192}, MakeWestonBackend},
  };
  return All;
}
