// Writes the application icon in each format its outputs' names end in.
// A build tool: it runs on the build machine, also when the program is built for another.
//   make_icon MainIcon.txt OUT.png|OUT.svg|OUT.ico|OUT-SIZE.png...
// OUT-192.png is a PNG 192 pixels wide, for a size that is a whole multiple of the icon's.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "IconFiles.h"

namespace {

bool EndsWith(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// The size a name ending in -SIZE.png asks for, else 0.
int SizeIn(const std::string& Path) {
  const std::size_t Dash = Path.rfind('-');
  if (Dash == std::string::npos || !EndsWith(Path, ".png")) return 0;
  const std::string Digits = Path.substr(Dash + 1, Path.size() - Dash - 5);
  if (Digits.empty() || Digits.size() > 4 || Digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(Digits);
}

std::string Encode(const TIcon& Icon, const std::string& Path) {
  if (const int Size = SizeIn(Path)) {
    if (Icon.Width <= 0 || Size % Icon.Width != 0 || Icon.Width != Icon.Height)
      throw std::runtime_error(Path + ": " + std::to_string(Size) + " is not a whole multiple of the icon's size");
    return PngFile(Icon, Size / Icon.Width);
  }
  if (EndsWith(Path, ".png")) return PngFile(Icon);
  if (EndsWith(Path, ".svg")) return SvgFile(Icon);
  if (EndsWith(Path, ".ico")) return IcoFile(Icon);
  throw std::runtime_error("no format for " + Path + ": name it .png, .svg or .ico");
}

}  // namespace

int main(int Argc, char** Argv) try {
  if (Argc < 3) {
    std::fprintf(stderr, "usage: %s ICON.txt OUT.png|OUT.svg|OUT.ico|OUT-SIZE.png...\n", Argv[0]);
    return 2;
  }
  std::ifstream In(Argv[1], std::ios::binary);
  if (!In) throw std::runtime_error(std::string("cannot read ") + Argv[1]);
  const std::string Text{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  const TIcon Icon = ParseIcon(Text);
  for (int I = 2; I < Argc; ++I) {
    const std::string Data = Encode(Icon, Argv[I]);
    std::ofstream Out(Argv[I], std::ios::binary);
    if (!Out.write(Data.data(), static_cast<std::streamsize>(Data.size())) || !Out.flush())
      throw std::runtime_error(std::string("cannot write ") + Argv[I]);
  }
  return 0;
} catch (const std::exception& E) {
  std::fprintf(stderr, "%s: %s\n", Argv[0], E.what());
  return 1;
}
