// The picture of the window for the README: the program under openbox on a
// private Xvfb, after one press of its button, frame included. Written as a
// binary PPM; scripts/screenshot.sh turns it into docs/window.png.
//   app_screenshot OUT.ppm

#include <cstdio>
#include <exception>
#include <fstream>

#include "ScreenSession.h"

namespace {

void WritePpm(const TImage& Image, const char* Path) {
  std::ofstream Out(Path, std::ios::binary);
  Out << "P6\n" << Image.W << ' ' << Image.H << "\n255\n";
  for (std::uint32_t Rgb : Image.Rgb) {
    const char Bytes[3] = {static_cast<char>(Rgb >> 16), static_cast<char>(Rgb >> 8), static_cast<char>(Rgb)};
    Out.write(Bytes, 3);
  }
  if (!Out) throw std::runtime_error(std::string("cannot write ") + Path);
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.ppm\n", argv[0]);
    return 2;
  }
  TScreen Desk(TWindowManager::Openbox);
  std::unique_ptr<TProcess> Program = Desk.Start({PARABOLA_PATH});
  Window Client = Desk.WaitForWindow("Form1");
  if (!Client) throw std::runtime_error("no window came up: " + Program->Stderr());
  // Focused, as a user would find it, with its button in place.
  std::vector<Window> Kids;
  if (!WaitUntil([&] { return Desk.Focus() == Client && (Kids = Desk.Children(Client)).size() == 1; }))
    throw std::runtime_error("the window never settled");
  const TRect Button = Desk.ClientRect(Kids[0]);
  Desk.Click(Button.X + Button.W / 2, Button.Y + Button.H / 2);
  Desk.MovePointer(Desk.Width() - 1, Desk.Height() - 1);

  const TRect Area = Desk.ClientRect(Client);
  const TRect InClient{Button.X - Area.X, Button.Y - Area.Y, Button.W, Button.H};
  const TImage Expected = ExpectedClient(Area.W, Area.H, true);
  if (!WaitUntil([&] { return Differences(Desk.Capture(Area), Expected, InClient).empty(); }))
    throw std::runtime_error("the figure never showed");
  WritePpm(Desk.Capture(Desk.OuterRect(Client)), argv[1]);
  return 0;
} catch (const std::exception& E) {
  std::fprintf(stderr, "%s: %s\n", argv[0], E.what());
  return 1;
}
