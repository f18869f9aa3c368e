#pragma once
// A property's value, as a stored description states it.

#include <string>
#include <vector>

struct TValue {
  enum class TKind { Integer, String, Identifier, Set };
  TKind Kind = TKind::Integer;
  long long Integer = 0;
  std::string Text;                 // string (UTF-8) or identifier
  std::vector<std::string> Members; // set
  int Line = 0;

  // Each throws EReadError saying what was expected and what was found.
  int AsInteger() const;
  const std::string& AsString() const;
  const std::string& AsIdentifier() const;
  bool AsBoolean() const;
  std::string Describe() const;
};
