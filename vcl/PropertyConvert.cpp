#include "PropertyConvert.h"

#include <utility>

#include "Controls.h"

namespace {

struct TCharsetName {
  const char* Name;
  int Charset;
};
constexpr TCharsetName CharsetNames[] = {{"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2},
                                         {"RUSSIAN_CHARSET", 204}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255}};

}  // namespace

TColor ColorValue(const TValue& V) {
  if (V.Kind == TValue::TKind::Integer) return static_cast<TColor>(V.Integer);
  TColor C;
  if (!IdentToColor(V.AsIdentifier(), C)) throw EReadError("unknown colour " + V.Text);
  return C;
}

unsigned StyleValue(const TValue& V) {
  if (V.Kind != TValue::TKind::Set) throw EReadError("expected a set of font styles, found " + V.Describe());
  static const std::pair<const char*, TFontStyle> Names[] = {
      {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
  unsigned Style = 0;
  for (const std::string& Member : V.Members) {
    bool Known = false;
    for (auto& [Name, Bit] : Names)
      if (Member == Name) {
        Style |= Bit;
        Known = true;
      }
    if (!Known) throw EReadError("unknown font style " + Member);
  }
  return Style;
}

int CharsetValue(const TValue& V) {
  if (V.Kind == TValue::TKind::Integer) return V.AsInteger();
  for (const TCharsetName& Entry : CharsetNames)
    if (V.AsIdentifier() == Entry.Name) return Entry.Charset;
  throw EReadError("unknown character set " + V.Text);
}
