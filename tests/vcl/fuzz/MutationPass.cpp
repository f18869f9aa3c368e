// A short, repeatable fuzzing pass with no fuzzing engine: seeds from a small
// corpus, mutated by a fixed-seed generator, each result run through FuzzOne.
//
//   vcl_fuzz_pass|wire_fuzz_pass [--runs N] [--seed S] [--dict FILE] SEED_FILE_OR_FOLDER...
//
// Exits 1 with the input, escaped, on the first fault; a sanitizer report
// prints the input too before the process ends.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzOne.h"

#if defined(__SANITIZE_ADDRESS__)
#define HAVE_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HAVE_SANITIZER 1
#endif
#endif
#ifdef HAVE_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr std::size_t MaxSize = 1 << 16;

std::string Current;  // the input being run, for the report when it kills the process

std::string Escaped(const std::string& Text) {
  std::string Out;
  for (char C : Text) {
    auto Byte = static_cast<unsigned char>(C);
    if (C == '\\') {
      Out += "\\\\";
    } else if (C == '\n') {
      Out += "\\n\n";
    } else if (Byte < 0x20 || Byte == 0x7F) {
      char Hex[8];
      std::snprintf(Hex, sizeof Hex, "\\x%02X", Byte);
      Out += Hex;
    } else {
      Out += C;
    }
  }
  return Out;
}

void ReportInput() {
  std::cerr << "---- input (" << Current.size() << " bytes, \\n ends a line) ----\n" << Escaped(Current) << "\n----\n";
}

std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

// libFuzzer's dictionary format: one "token" a line, optionally named, with
// \\, \" and \xNN escapes; # starts a comment.
std::vector<std::string> ReadDictionary(const std::filesystem::path& Path) {
  std::vector<std::string> Tokens;
  std::ifstream In(Path);
  std::string Line;
  while (std::getline(In, Line)) {
    std::size_t Open = Line.find('"');
    if (Line.empty() || Line[0] == '#' || Open == std::string::npos) continue;
    std::string Token;
    for (std::size_t I = Open + 1; I < Line.size() && Line[I] != '"'; ++I) {
      if (Line[I] != '\\' || I + 1 >= Line.size()) {
        Token += Line[I];
      } else if (Line[I + 1] == 'x' && I + 3 < Line.size()) {
        Token += static_cast<char>(std::stoi(Line.substr(I + 2, 2), nullptr, 16));
        I += 3;
      } else {
        Token += Line[++I];
      }
    }
    Tokens.push_back(Token);
  }
  return Tokens;
}

class TMutator {
public:
  TMutator(std::uint64_t Seed, const std::vector<std::string>& ASeeds, const std::vector<std::string>& ATokens)
      : Random(Seed), Seeds(ASeeds), Tokens(ATokens) {}

  std::string Next() {
    // Mostly a fresh seed; now and then build on the last input, to go deeper.
    std::string Text = Below(4) == 0 && !Last.empty() ? Last : Seeds[Below(Seeds.size())];
    for (std::size_t Count = 1 + Below(6); Count > 0; --Count) Mutate(Text);
    if (Text.size() > MaxSize) Text.resize(MaxSize);
    Last = Text;
    return Text;
  }

private:
  std::size_t Below(std::size_t N) { return N == 0 ? 0 : static_cast<std::size_t>(Random() % N); }

  void Mutate(std::string& Text) {
    const std::size_t At = Below(Text.size() + 1);
    switch (Below(9)) {
      case 0:  // flip a bit
        if (At < Text.size()) Text[At] = static_cast<char>(Text[At] ^ (1 << Below(8)));
        break;
      case 1:  // any byte
        if (At < Text.size()) Text[At] = static_cast<char>(Below(256));
        break;
      case 2:  // insert a byte, often a line end or a blank
        Text.insert(At, 1, "\n\r \t'#$[]=.:-0123456789"[Below(23)]);
        break;
      case 3:  // delete a run
        Text.erase(At, 1 + Below(16));
        break;
      case 4:  // copy a run elsewhere
        if (At < Text.size()) Text.insert(Below(Text.size() + 1), Text.substr(At, 1 + Below(64)));
        break;
      case 5:  // a token of the grammar
        if (!Tokens.empty()) Text.insert(At, Tokens[Below(Tokens.size())]);
        break;
      case 6: {  // repeat a line, for deep nesting and long palettes
        if (Text.find('\n') == std::string::npos) {
          // Binary input: a short run instead, a container's opening, say.
          const std::string Run = Text.substr(At, 1 + Below(8));
          std::string Runs;
          for (std::size_t Times = 1 + Below(200); Times > 0 && Runs.size() < MaxSize / 2; --Times) Runs += Run;
          Text.insert(At, Runs);
          break;
        }
        std::size_t Start = Text.rfind('\n', At == 0 ? 0 : At - 1);
        Start = Start == std::string::npos ? 0 : Start + 1;
        std::size_t End = Text.find('\n', Start);
        std::string Row = Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start + 1);
        std::string Rows;
        for (std::size_t Times = 1 + Below(200); Times > 0 && Rows.size() < MaxSize / 2; --Times) Rows += Row;
        Text.insert(Start, Rows);
        break;
      }
      case 7: {  // every LF to CRLF, or back
        std::string Out;
        bool ToCrlf = Text.find("\r\n") == std::string::npos;
        for (std::size_t I = 0; I < Text.size(); ++I) {
          if (ToCrlf && Text[I] == '\n') Out += '\r';
          if (!ToCrlf && Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') continue;
          Out += Text[I];
        }
        Text = Out;
        break;
      }
      case 8: {  // splice another seed's tail
        const std::string& Other = Seeds[Below(Seeds.size())];
        Text = Text.substr(0, At) + Other.substr(Below(Other.size() + 1));
        break;
      }
    }
  }

  std::mt19937_64 Random;
  const std::vector<std::string>& Seeds;
  const std::vector<std::string>& Tokens;
  std::string Last;
};

}  // namespace

int main(int argc, char** argv) {
  long Runs = 10000;
  std::uint64_t Seed = 1;
  std::vector<std::string> Tokens, Seeds;
  std::vector<std::filesystem::path> Paths;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    if (Arg == "--runs" && I + 1 < argc) {
      Runs = std::stol(argv[++I]);
    } else if (Arg == "--seed" && I + 1 < argc) {
      Seed = std::stoull(argv[++I]);
    } else if (Arg == "--dict" && I + 1 < argc) {
      Tokens = ReadDictionary(argv[++I]);
    } else if (std::filesystem::is_directory(Arg)) {
      for (const auto& Entry : std::filesystem::directory_iterator(Arg))
        if (Entry.is_regular_file()) Paths.push_back(Entry.path());
    } else if (std::filesystem::is_regular_file(Arg)) {
      Paths.push_back(Arg);
    } else {
      std::cerr << "usage: " << argv[0] << " [--runs N] [--seed S] [--dict FILE] SEED_FILE_OR_FOLDER...\n"
                << "not a file or folder: " << Arg << "\n";
      return 2;
    }
  }
  std::sort(Paths.begin(), Paths.end());  // the same order on every machine
  for (const auto& Path : Paths) Seeds.push_back(ReadFile(Path));
  if (Seeds.empty()) {
    std::cerr << argv[0] << ": no seeds\n";
    return 2;
  }
#ifdef HAVE_SANITIZER
  __sanitizer_set_death_callback(ReportInput);
#endif

  TMutator Mutator(Seed, Seeds, Tokens);
  for (long Run = 0; Run < Runs + static_cast<long>(Seeds.size()); ++Run) {
    // The seeds as they are first, then their mutants.
    Current = Run < static_cast<long>(Seeds.size()) ? Seeds[static_cast<std::size_t>(Run)] : Mutator.Next();
    std::string Fault;
    try {
      Fault = FuzzOne(Current);
    } catch (const std::exception& E) {
      Fault = std::string("uncaught exception: ") + E.what();
    }
    if (!Fault.empty()) {
      std::cerr << "run " << Run << " (seed " << Seed << "): " << Fault << "\n";
      ReportInput();
      return 1;
    }
  }
  std::cout << Runs << " mutants of " << Seeds.size() << " seeds, no fault\n";
  return 0;
}
