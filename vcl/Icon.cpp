#include "Icon.h"

#include <map>
#include <charconv>
#include <string>

#include "Classes.h"

namespace {
[[noreturn]] void Fail(int Line, const std::string& Message) {
  throw EReadError("icon line " + std::to_string(Line) + ": " + Message);
}

// The next line of Text, cut off it; false at the end. Plain string_view work:
// a string stream here would set up the locale machinery at every start.
bool NextLine(std::string_view& Text, std::string_view& Row) {
  if (Text.empty()) return false;
  std::size_t End = Text.find('\n');
  Row = Text.substr(0, End);
  Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
  return true;
}

bool ReadInt(std::string_view& Text, int& Value) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc()) return false;
  Text.remove_prefix(static_cast<std::size_t>(End - Text.data()));
  return true;
}
}  // namespace

TIcon ParseIcon(std::string_view Text) {
  std::string_view Row;
  int Line = 0;
  TIcon Icon;
  if (!NextLine(Text, Row)) Fail(1, "expected the width and height");
  ++Line;
  if (!ReadInt(Row, Icon.Width) || !ReadInt(Row, Icon.Height) || Icon.Width <= 0 || Icon.Height <= 0 ||
      Icon.Width > 256 || Icon.Height > 256)
    Fail(Line, "expected the width and height, from 1 to 256");

  std::map<char, std::uint32_t> Palette;
  while (NextLine(Text, Row) && !Row.empty()) {
    ++Line;
    std::string_view Colour = Row.size() > 2 ? Row.substr(2) : std::string_view();
    if (Row.size() < 3 || Row[1] != ' ') Fail(Line, "expected a character, a space and a colour");
    std::uint32_t Rgb = 0;
    if (Colour == "none") {
      Palette[Row[0]] = 0;
    } else if (Colour.size() == 6 && Colour.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
      std::from_chars(Colour.data(), Colour.data() + Colour.size(), Rgb, 16);
      Palette[Row[0]] = 0xFF000000u | Rgb;
    } else {
      Fail(Line, "expected RRGGBB or none, found '" + std::string(Colour) + "'");
    }
  }
  ++Line;  // the blank line

  for (int Y = 0; Y < Icon.Height; ++Y) {
    ++Line;
    if (!NextLine(Text, Row) || static_cast<int>(Row.size()) != Icon.Width)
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
