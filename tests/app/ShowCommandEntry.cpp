// The program's window started the way a launcher may ask for it:
//   parabola_show normal|maximized|minimized

#include <cstdio>
#include <cstring>

#include "Application.h"
#include "Unit1.h"

int main(int argc, char** argv) try {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s normal|maximized|minimized\n", argv[0]);
    return 2;
  }
  Application.Initialize();
  if (std::strcmp(argv[1], "maximized") == 0)
    Application.ShowCommand = TShowCommand::Maximized;
  else if (std::strcmp(argv[1], "minimized") == 0)
    Application.ShowCommand = TShowCommand::MinimizedNoActivate;
  else if (std::strcmp(argv[1], "normal") != 0) {
    std::fprintf(stderr, "unknown show command %s\n", argv[1]);
    return 2;
  }
  Application.CreateForm(Form1);
  Application.Run();
  return 0;
} catch (const std::exception& E) {
  std::fprintf(stderr, "%s: %s\n", Application.Title.c_str(), E.what());
  return 1;
}
