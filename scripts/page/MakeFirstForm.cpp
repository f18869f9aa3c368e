// Writes the page's index with its main form painted in it before the
// program's code comes in: the form's place, size, caption and font and its
// first control's place, size and caption, read from the form's description
// with the layer's own reader, set into the first form's template.
// A build tool: it runs on the build machine, also when the program is built for the page.
//   make_first_form MAIN.form FirstForm.html INDEX.in.html INDEX.html
// INDEX.in.html holds @FIRST_FORM@ where the form goes and @TITLE@ for the page's title.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "Controls.h"
#include "Description.h"
#include "FontPixels.h"

namespace {

std::string Read(const char* Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error(std::string("cannot read ") + Path);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void Write(const char* Path, const std::string& Data) {
  std::ofstream Out(Path, std::ios::binary);
  if (!Out.write(Data.data(), static_cast<std::streamsize>(Data.size())) || !Out.flush())
    throw std::runtime_error(std::string("cannot write ") + Path);
}

void ReplaceAll(std::string& Text, std::string_view Key, std::string_view Value) {
  for (std::size_t At = Text.find(Key); At != std::string::npos; At = Text.find(Key, At + Value.size()))
    Text.replace(At, Key.size(), Value);
}

// Text as it may stand in an element or in a quoted attribute; with no '@'
// either, so that no text of the form's can make a key of the template's.
std::string Html(std::string_view Text) {
  std::string Out;
  for (char C : Text) {
    switch (C) {
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      case '"': Out += "&quot;"; break;
      case '\'': Out += "&#39;"; break;
      case '@': Out += "&#64;"; break;
      default: Out += C;
    }
  }
  return Out;
}

// A family name inside a CSS string in single quotes, in an attribute.
std::string CssString(std::string_view Text) {
  std::string Out;
  for (char C : Text) {
    if (C == '\\' || C == '\'') Out += '\\';
    if (C == '\n' || C == '\r') {
      Out += "\\A ";
      continue;
    }
    Out += C;
  }
  return Html(Out);
}

const TValue* Find(const TDescription& Object, std::string_view Name) {
  for (const TDescribedProperty& P : Object.Properties)
    if (P.Name == Name) return &P.Value;
  return nullptr;
}

const TValue& Need(const TDescription& Object, std::string_view Name) {
  if (const TValue* V = Find(Object, Name)) return *V;
  throw std::runtime_error(Object.Name + " has no " + std::string(Name) + ", which the first form shows");
}

std::string Integer(const TDescription& Object, std::string_view Name) {
  return std::to_string(Need(Object, Name).AsInteger());
}

std::string FirstForm(const TDescription& Form, std::string Template) {
  if (Form.Children.empty()) throw std::runtime_error(Form.Name + " has no control for the first form's button");
  const TDescription& Button = Form.Children.front();
  TFont Font;
  if (const TValue* V = Find(Form, "Font.Height")) Font.Height = V->AsInteger();
  if (const TValue* V = Find(Form, "Font.Name")) Font.Name = V->AsString();
  const int Width = Need(Form, "Width").AsInteger(), Height = Need(Form, "Height").AsInteger();
  // Narrower or shorter than the form by any fraction of a pixel, the page
  // shows it filling the window.
  const std::pair<const char*, std::string> Fields[] = {
      {"@LEFT@", Integer(Form, "Left")},
      {"@TOP@", Integer(Form, "Top")},
      {"@WIDTH@", std::to_string(Width)},
      {"@HEIGHT@", std::to_string(Height)},
      {"@NARROW@", std::to_string(Width - 1) + ".98"},
      {"@SHORT@", std::to_string(Height - 1) + ".98"},
      {"@FONT@", std::to_string(FontPixels(Font))},
      {"@FAMILY@", CssString(Font.Name)},
      {"@CAPTION@", Html(Need(Form, "Caption").AsString())},
      {"@BUTTON_LEFT@", Integer(Button, "Left")},
      {"@BUTTON_TOP@", Integer(Button, "Top")},
      {"@BUTTON_WIDTH@", Integer(Button, "Width")},
      {"@BUTTON_HEIGHT@", Integer(Button, "Height")},
      {"@BUTTON_CAPTION@", Html(Need(Button, "Caption").AsString())},
  };
  for (const auto& [Key, Value] : Fields) ReplaceAll(Template, Key, Value);
  return Template;
}

}  // namespace

int main(int Argc, char** Argv) try {
  if (Argc != 5) {
    std::fprintf(stderr, "usage: %s MAIN.form FirstForm.html INDEX.in.html INDEX.html\n", Argv[0]);
    return 2;
  }
  const TDescription Form = ParseDescription(Read(Argv[1]));
  std::string Index = Read(Argv[3]);
  ReplaceAll(Index, "@TITLE@", Html(Need(Form, "Caption").AsString()));
  ReplaceAll(Index, "@FIRST_FORM@", FirstForm(Form, Read(Argv[2])));
  Write(Argv[4], Index);
  return 0;
} catch (const std::exception& E) {
  std::fprintf(stderr, "%s: %s: %s\n", Argv[0], Argc > 1 ? Argv[1] : "", E.what());
  return 1;
}
