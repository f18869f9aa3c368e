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
// A Windows icon resource with one image at each of IcoSizes, all from the one
// picture: at the picture's own size the picture itself in its at most 16
// colours (which it must have), at the others the picture resampled in full
// colour with alpha, the 256 as PNG. Throws unless the picture is square.
inline constexpr int IcoSizes[] = {16, 24, 32, 48, 256};
std::string IcoFile(const TIcon& Icon);

// The picture at Size x Size, each new pixel the average of what it covers:
// at a whole multiple of the size the pixels are repeated, crisp, and at a
// whole fraction averaged in blocks.
TIcon Resampled(const TIcon& Icon, int Size);
