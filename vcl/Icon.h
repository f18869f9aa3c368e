#pragma once
// A small picture in a text form of our own:
//
//   32 32               width and height
//   . none              palette: a character and RRGGBB, or "none" for transparent
//   r FF0000
//
//   ....rr....          then one row of characters per pixel row
//
// The palette and the rows are separated by one blank line; only blank lines
// may follow the rows. Lines end in LF or CRLF.

#include <cstdint>
#include <string_view>
#include <vector>

struct TIcon {
  int Width = 0, Height = 0;
  std::vector<std::uint32_t> Argb;  // row by row, 0xAARRGGBB
};

// Throws EReadError naming the line at fault.
TIcon ParseIcon(std::string_view Text);
