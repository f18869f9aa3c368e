#include "Description.h"

#include <cctype>

#include "Quote.h"
#include "Utf8.h"

namespace {

bool IsNameStart(char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; }
bool IsNameChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

class TParser {
public:
  explicit TParser(std::string_view AText) : Text(AText) {}

  TDescription Document() {
    TDescription Root = Object();
    SkipBlank();
    if (Pos < Text.size()) Fail("the end of the description", Peek());
    return Root;
  }

private:
  TDescription Object(int Depth = 1) {
    ExpectWord("object");
    if (Depth > MaxObjectDepth)
      throw EReadError("line " + std::to_string(Line) + ": objects nested more than " +
                       std::to_string(MaxObjectDepth) + " deep");
    TDescription D;
    D.Line = Line;
    D.Name = Name("an object name");
    Expect(':');
    D.ClassName = Name("a class name");
    for (;;) {
      SkipBlank();
      if (Pos >= Text.size()) Fail("'end'", "the end of the text");
      std::string Word = PeekWord();
      if (Word == "end") {
        Pos += 3;
        return D;
      }
      if (Word == "object") {
        D.Children.push_back(Object(Depth + 1));
        continue;
      }
      TDescribedProperty P;
      P.Name = Name("a property name, 'object' or 'end'");
      while (Accept('.')) P.Name.append(".").append(Name("a property name after '.'"));
      Expect('=');
      P.Value = Value();
      D.Properties.push_back(std::move(P));
    }
  }

  TValue Value() {
    SkipBlank();
    TValue V;
    V.Line = Line;
    char C = Pos < Text.size() ? Text[Pos] : '\0';
    if (C == '-' || C == '$' || std::isdigit(static_cast<unsigned char>(C))) {
      V.Kind = TValue::TKind::Integer;
      V.Integer = Integer();
    } else if (C == '\'' || C == '#') {
      V.Kind = TValue::TKind::String;
      V.Text = String();
    } else if (C == '[') {
      ++Pos;
      V.Kind = TValue::TKind::Set;
      if (!Accept(']')) {
        do V.Members.push_back(Name("a set member")); while (Accept(','));
        Expect(']');
      }
    } else if (IsNameStart(C) && !IsKeyword(PeekWord())) {
      V.Kind = TValue::TKind::Identifier;
      V.Text = Name("a value");
    } else {
      Fail("a value", Peek());
    }
    return V;
  }

  long long Integer() {
    bool Negative = Accept('-');
    int Base = Accept('$') ? 16 : 10;
    size_t Start = Pos;
    long long N = 0;
    while (Pos < Text.size() && std::isxdigit(static_cast<unsigned char>(Text[Pos]))) {
      char C = Text[Pos];
      int Digit = std::isdigit(static_cast<unsigned char>(C)) ? C - '0' : std::tolower(C) - 'a' + 10;
      if (Digit >= Base) break;
      N = N * Base + Digit;
      if (N > 0xFFFFFFFFLL) Fail("an integer of at most 32 bits", "a longer number");
      ++Pos;
    }
    if (Pos == Start) Fail("digits", Peek());
    return Negative ? -N : N;
  }

  std::string String() {
    std::string S;
    for (;;) {
      if (Pos < Text.size() && Text[Pos] == '\'') {
        ++Pos;
        for (;;) {
          if (Pos >= Text.size() || Text[Pos] == '\n') Fail("a closing quote", "the end of the line");
          char C = Text[Pos++];
          if (C != '\'') {
            S += C;
          } else if (Pos < Text.size() && Text[Pos] == '\'') {
            S += '\'';
            ++Pos;
          } else {
            break;
          }
        }
      } else if (Pos < Text.size() && Text[Pos] == '#') {
        ++Pos;
        size_t Start = Pos;
        unsigned long Code = 0;
        while (Pos < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Pos])) && Code <= 0x10FFFF)
          Code = Code * 10 + static_cast<unsigned long>(Text[Pos++] - '0');
        if (Pos == Start || Code > 0x10FFFF) Fail("a character code after '#'", PeekHere());
        AppendUtf8(S, static_cast<char32_t>(Code));
      } else {
        return S;
      }
    }
  }

  std::string Name(const char* What) {
    SkipBlank();
    if (Pos >= Text.size() || !IsNameStart(Text[Pos])) Fail(What, Peek());
    size_t Start = Pos;
    while (Pos < Text.size() && IsNameChar(Text[Pos])) ++Pos;
    return std::string(Text.substr(Start, Pos - Start));
  }

  static bool IsKeyword(const std::string& Word) { return Word == "object" || Word == "end"; }

  std::string PeekWord() {
    size_t End = Pos;
    while (End < Text.size() && IsNameChar(Text[End])) ++End;
    return std::string(Text.substr(Pos, End - Pos));
  }

  void ExpectWord(const char* Word) {
    SkipBlank();
    if (PeekWord() != Word) Fail(std::string("'").append(Word).append("'"), Peek());
    Pos += std::string_view(Word).size();
  }

  bool Accept(char C) {
    SkipBlank();
    if (Pos < Text.size() && Text[Pos] == C) {
      ++Pos;
      return true;
    }
    return false;
  }

  void Expect(char C) {
    if (!Accept(C)) Fail(std::string("'") + C + "'", Peek());
  }

  void SkipBlank() {
    while (Pos < Text.size() && std::isspace(static_cast<unsigned char>(Text[Pos]))) {
      if (Text[Pos] == '\n') ++Line;
      ++Pos;
    }
  }

  // What stands at the current position, for messages.
  std::string Peek() {
    SkipBlank();
    if (Pos >= Text.size()) return "the end of the text";
    size_t End = Pos;
    while (End < Text.size() && !std::isspace(static_cast<unsigned char>(Text[End])) && End - Pos < 20) ++End;
    // Cut before a character, not inside one.
    while (End > Pos + 1 && End < Text.size() && IsUtf8Continuation(Text[End])) --End;
    return Quote(Text.substr(Pos, End == Pos ? 1 : End - Pos));
  }

  // What stands right here, blanks included.
  std::string PeekHere() const {
    if (Pos >= Text.size()) return "the end of the text";
    if (Text[Pos] == '\n' || Text[Pos] == '\r') return "the end of the line";
    return Quote(Text.substr(Pos, 1));
  }

  [[noreturn]] void Fail(const std::string& Expected, const std::string& Found) {
    throw EReadError("line " + std::to_string(Line) + ": expected " + Expected + ", found " + Found);
  }

  std::string_view Text;
  size_t Pos = 0;
  int Line = 1;
};

}  // namespace

TDescription ParseDescription(std::string_view Text) { return TParser(Text).Document(); }
