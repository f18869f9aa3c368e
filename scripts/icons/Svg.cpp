#include <cstdint>
#include <cstdio>
#include <sstream>

#include "IconFiles.h"

// One rectangle per run of like pixels in a row.
std::string SvgFile(const TIcon& Icon) {
  std::ostringstream Out;
  Out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Icon.Width << "\" height=\"" << Icon.Height
      << "\" viewBox=\"0 0 " << Icon.Width << ' ' << Icon.Height << "\" shape-rendering=\"crispEdges\">\n";
  for (int Y = 0; Y < Icon.Height; ++Y) {
    const std::uint32_t* Row = &Icon.Argb[static_cast<std::size_t>(Y * Icon.Width)];
    for (int X = 0; X < Icon.Width;) {
      int End = X + 1;
      while (End < Icon.Width && Row[End] == Row[X]) ++End;
      if (Row[X] >> 24) {
        char Fill[8];
        std::snprintf(Fill, sizeof Fill, "#%06X", Row[X] & 0xFFFFFFu);
        Out << "<rect x=\"" << X << "\" y=\"" << Y << "\" width=\"" << End - X << "\" height=\"1\" fill=\"" << Fill
            << "\"/>\n";
      }
      X = End;
    }
  }
  Out << "</svg>\n";
  return Out.str();
}
