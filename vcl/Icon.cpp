#include "Icon.h"

#include <map>
#include <charconv>
#include <string>

#include "Classes.h"

namespace {
[[noreturn]] void Fail(int Line, const std::string& Message) {
  throw EReadError("icon line " + std::to_string(Line) + ": " + Message);
}

// The text line by line, counted. Plain string_view work: a string stream here
// would set up the locale machinery at every start.
struct TLines {
  std::string_view Text;
  int Line = 0;  // of the line last taken
  bool Ended = true;  // the line last taken had its line end

  // The next line without its LF or CRLF; false at the end of the text.
  bool Next(std::string_view& Row) {
    if (Text.empty()) return false;
    ++Line;
    std::size_t End = Text.find('\n');
    Row = Text.substr(0, End);
    Ended = End != std::string_view::npos;
    Text = Ended ? Text.substr(End + 1) : std::string_view();
    if (!Row.empty() && Row.back() == '\r') Row.remove_suffix(1);
    return true;
  }
  [[noreturn]] void FailAtEnd(const std::string& Expected) const {
    Fail(Ended ? Line + 1 : Line, "expected " + Expected + ", found the end of the text");
  }
};

// Enough of a line to recognise it by.
std::string Shown(std::string_view Row) { return Quote(Row.substr(0, 20)); }

void SkipBlanks(std::string_view& Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
}

bool ReadInt(std::string_view& Text, int& Value) {
  SkipBlanks(Text);
  auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc()) return false;
  Text.remove_prefix(static_cast<std::size_t>(End - Text.data()));
  return true;
}
}  // namespace

TIcon ParseIcon(std::string_view Text) {
  TLines Lines{Text};
  std::string_view Row;
  TIcon Icon;
  if (!Lines.Next(Row)) Fail(1, "expected the width and height");
  if (!ReadInt(Row, Icon.Width) || !ReadInt(Row, Icon.Height) || Icon.Width <= 0 || Icon.Height <= 0 ||
      Icon.Width > 256 || Icon.Height > 256)
    Fail(Lines.Line, "expected the width and height, from 1 to 256");
  SkipBlanks(Row);
  if (!Row.empty()) Fail(Lines.Line, "expected the end of the line after the width and height, found " + Shown(Row));

  std::map<char, std::uint32_t> Palette;
  for (;;) {
    if (!Lines.Next(Row)) Lines.FailAtEnd("a palette entry or a blank line");
    if (Row.empty()) break;
    std::string_view Colour = Row.size() > 2 ? Row.substr(2) : std::string_view();
    if (Row.size() < 3 || Row[1] != ' ') Fail(Lines.Line, "expected a character, a space and a colour");
    std::uint32_t Rgb = 0;
    if (Colour == "none") {
      Palette[Row[0]] = 0;
    } else if (Colour.size() == 6 && Colour.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
      std::from_chars(Colour.data(), Colour.data() + Colour.size(), Rgb, 16);
      Palette[Row[0]] = 0xFF000000u | Rgb;
    } else {
      Fail(Lines.Line, "expected RRGGBB or none, found " + Shown(Colour));
    }
  }

  const std::string RowOfWidth = "a row of " + std::to_string(Icon.Width) + " characters";
  for (int Y = 0; Y < Icon.Height; ++Y) {
    if (!Lines.Next(Row)) Lines.FailAtEnd(RowOfWidth);
    if (static_cast<int>(Row.size()) != Icon.Width) Fail(Lines.Line, "expected " + RowOfWidth);
    for (char C : Row) {
      auto It = Palette.find(C);
      if (It == Palette.end()) Fail(Lines.Line, Quote(std::string_view(&C, 1)) + " is not in the palette");
      Icon.Argb.push_back(It->second);
    }
  }
  // Blank lines may follow, nothing else.
  while (Lines.Next(Row)) {
    SkipBlanks(Row);
    if (!Row.empty())
      Fail(Lines.Line, "expected the end of the icon after the last row, found " + Shown(Row));
  }
  return Icon;
}
