#include "Icon.h"

#include <map>
#include <sstream>
#include <string>

#include "Classes.h"

namespace {
[[noreturn]] void Fail(int Line, const std::string& Message) {
  throw EReadError("icon line " + std::to_string(Line) + ": " + Message);
}
}  // namespace

TIcon ParseIcon(std::string_view Text) {
  std::istringstream In{std::string(Text)};
  std::string Row;
  int Line = 0;
  TIcon Icon;
  if (!std::getline(In, Row)) Fail(1, "expected the width and height");
  ++Line;
  std::istringstream Size(Row);
  if (!(Size >> Icon.Width >> Icon.Height) || Icon.Width <= 0 || Icon.Height <= 0 || Icon.Width > 256 ||
      Icon.Height > 256)
    Fail(Line, "expected the width and height, from 1 to 256");

  std::map<char, std::uint32_t> Palette;
  while (std::getline(In, Row) && !Row.empty()) {
    ++Line;
    std::string Colour = Row.size() > 2 ? Row.substr(2) : "";
    if (Row.size() < 3 || Row[1] != ' ') Fail(Line, "expected a character, a space and a colour");
    if (Colour == "none") {
      Palette[Row[0]] = 0;
    } else if (Colour.size() == 6 && Colour.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      Palette[Row[0]] = 0xFF000000u | static_cast<std::uint32_t>(std::stoul(Colour, nullptr, 16));
    } else {
      Fail(Line, "expected RRGGBB or none, found '" + Colour + "'");
    }
  }
  ++Line;  // the blank line

  for (int Y = 0; Y < Icon.Height; ++Y) {
    ++Line;
    if (!std::getline(In, Row) || static_cast<int>(Row.size()) != Icon.Width)
      Fail(Line, "expected a row of " + std::to_string(Icon.Width) + " characters");
    for (char C : Row) {
      auto It = Palette.find(C);
      if (It == Palette.end()) Fail(Line, std::string("'") + C + "' is not in the palette");
      Icon.Argb.push_back(It->second);
    }
  }
  return Icon;
}

std::vector<unsigned long> IconProperty(const TIcon& Icon) {
  std::vector<unsigned long> Data{static_cast<unsigned long>(Icon.Width), static_cast<unsigned long>(Icon.Height)};
  Data.insert(Data.end(), Icon.Argb.begin(), Icon.Argb.end());
  return Data;
}
