#include "PropertyValue.h"

#include <cstdint>

#include "Exceptions.h"
#include "Quote.h"

std::string TValue::Describe() const {
  switch (Kind) {
    case TKind::Integer: return "the integer " + std::to_string(Integer);
    case TKind::String: return "the string " + Quote(Text);
    case TKind::Identifier: return "'" + Text + "'";
    case TKind::Set: return "a set";
  }
  return "a value";
}

int TValue::AsInteger() const {
  if (Kind != TKind::Integer) throw EReadError("expected an integer, found " + Describe());
  if (Integer < INT32_MIN || Integer > INT32_MAX) throw EReadError("integer out of range: " + std::to_string(Integer));
  return static_cast<int>(Integer);
}

const std::string& TValue::AsString() const {
  if (Kind != TKind::String) throw EReadError("expected a string, found " + Describe());
  return Text;
}

const std::string& TValue::AsIdentifier() const {
  if (Kind != TKind::Identifier) throw EReadError("expected a name, found " + Describe());
  return Text;
}

bool TValue::AsBoolean() const {
  if (Kind == TKind::Identifier && Text == "True") return true;
  if (Kind == TKind::Identifier && Text == "False") return false;
  throw EReadError("expected True or False, found " + Describe());
}
