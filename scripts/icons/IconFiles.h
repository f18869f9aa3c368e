#pragma once
// The application icon, from its one source in our text form (vcl/Icon.h), in
// the file formats that desktops and Windows want. Each returns the file's bytes.

#include <string>

#include "Icon.h"

// 8-bit RGBA, for the icon themes' fixed sizes; Scale times the icon's own
// size, each pixel a square (a page's manifest asks for 192 and 512 px).
std::string PngFile(const TIcon& Icon, int Scale = 1);
// One square per pixel, crisp at any size, for the themes' scalable folder.
std::string SvgFile(const TIcon& Icon);
// One image of at most 16 colours, transparent pixels in the mask, for a Windows icon resource.
std::string IcoFile(const TIcon& Icon);
