#pragma once
// A stored description of a form, parsed into a tree. Its text form:
//
//   object Form1: TForm1
//     Caption = 'Form1'
//     Font.Style = []
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
//
// Values are integers (decimal, or hex after '$'), strings in single quotes
// ('' for a quote; #1088 adds a character by its code point, a surrogate's as
// U+FFFD, and pieces join),
// names, and sets of names in brackets.

#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"

struct TDescribedProperty {
  std::string Name;  // may be dotted: Font.Height
  TValue Value;
};

struct TDescription {
  std::string Name;
  std::string ClassName;
  int Line = 0;
  std::vector<TDescribedProperty> Properties;
  std::vector<TDescription> Children;
};

// Objects nest at most this deep, the outermost counting as one. Anything that
// walks the tree recurses once per level, so deeper text is refused, not read.
constexpr int MaxObjectDepth = 100;

// Throws EReadError "line N: expected ..., found ...". Line ends may be LF or CRLF.
TDescription ParseDescription(std::string_view Text);
