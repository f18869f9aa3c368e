// A check of any build of the program, the installed one included: started on
// a private Xvfb, its window shows nothing until one press of its button
// draws the exact figure, and closing the window ends it with code 0.
//   app_press_once PROGRAM

#include <cstdio>
#include <exception>

#include "ScreenSession.h"

int main(int argc, char** argv) try {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROGRAM\n", argv[0]);
    return 2;
  }
  TScreen Desk(TWindowManager::Bare);
  std::unique_ptr<TProcess> Program = Desk.Start({argv[1]});
  const Window Client = Desk.WaitForWindow("Form1");
  if (!Client) throw std::runtime_error("no window came up: " + Program->Stderr());
  std::vector<Window> Kids;
  if (!WaitUntil([&] { return (Kids = Desk.Children(Client)).size() == 1 && Desk.Viewable(Kids[0]); }))
    throw std::runtime_error("the button never showed");
  const TRect Area = Desk.ClientRect(Client);
  const TRect Button = Desk.ClientRect(Kids[0]);
  const TRect InClient{Button.X - Area.X, Button.Y - Area.Y, Button.W, Button.H};

  std::string Diff;
  auto Becomes = [&](const TImage& Expected) {
    return WaitUntil([&] { return (Diff = Differences(Desk.Capture(Area), Expected, InClient)).empty(); });
  };
  if (!Becomes(ExpectedClient(Area.W, Area.H, false))) throw std::runtime_error("before the press: " + Diff);
  Desk.Click(Button.X + Button.W / 2, Button.Y + Button.H / 2);
  if (!Becomes(ExpectedClient(Area.W, Area.H, true))) throw std::runtime_error("after the press: " + Diff);

  Desk.SendDeleteWindow(Client);
  const std::optional<int> Code = Program->WaitForExit();
  if (Code != 0)
    throw std::runtime_error("closing it ended it with " + (Code ? std::to_string(*Code) : "no exit") + ": " +
                             Program->Stderr());
  std::printf("%s: the exact figure after a press, exit 0 on close\n", argv[1]);
  return 0;
} catch (const std::exception& E) {
  std::fprintf(stderr, "%s: %s\n", argv[0], E.what());
  return 1;
}
