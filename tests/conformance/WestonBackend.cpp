// Wayland under a private weston on its X11 backend, whose seat a pointer
// on the private Xvfb drives (the headless backend has no seat to press
// with): the density is the output's whole scale, given at the start. weston
// offers no change of scale while running: that step is left out here and
// run under sway (SwayBackend.cpp). The program draws
// its own frame here; the main form is dragged by it to the output's corner,
// so that an enlarged window stays on the output.

#include <cstdlib>
#include <thread>

#include "Backend.h"
#include "ClientLook.h"
#include "SettingsPortal.h"
#include "Weston.h"

namespace {

using namespace std::chrono_literals;

// The program's own frame: the title bar of the window with the focus.
std::uint32_t ActiveBar() { return ScreenRgb(clActiveCaption); }

class TWestonDriver : public TBackend {
public:
  void Start(int Ppi) override {
    const int Scale = Ppi / 96;
    // Smaller than the private X screen, whose edge the pointer must cross for
    // weston to follow it; large enough for the enlarged window.
    Weston = std::make_unique<TWeston>(TWestonBackend::X11, Scale, 800 / Scale, 600 / Scale);
    Portal = std::make_unique<TSettingsPortal>(TEnvChanges{{"DISPLAY", Weston->X()->DisplayName()}});
    Process = Weston->Start({FAILONCE_PATH}, Portal->Environment());
    TWaylandWindow W;
    // weston draws its pointer where it last saw it: parked, it is left out.
    if (!WaitUntil([&] { return Park(), Find(W) && ButtonIn(Crop(Last, W.Client)).W > 0; }))
      throw std::runtime_error("the window never showed with its button; the program said: " + Process->Stderr());
    // By the title bar's middle, clear of its border, whose drag resizes.
    const TRect Was = W.Outer;
    Drag(Was.X + Was.W / 2, Was.Y + 12 * Scale, Was.W / 2, 12 * Scale);
    if (!WaitUntil([&] { return Find(W) && W.Outer == TRect{0, 0, Was.W, Was.H}; }))
      throw std::runtime_error("the window did not go to the corner: it is at " + ToString(W.Outer));
    Main = W;
  }

  TImage Client() override {
    TWaylandWindow W;
    return Find(W) ? Crop(Last, W.Client) : TImage{};
  }

  TRect Button() override { return ButtonIn(Client()); }

  void Press() override {
    const TRect B = Button();
    Weston->X()->Click(Main.Client.X + B.X + B.W / 2, Main.Client.Y + B.Y + B.H / 2);
    Park();
  }

  // The compositor keeps the window's buffer and shows it again uncovered.
  bool CoverErases() const override { return false; }
  void Cover() override {}

  // The frame's bottom-right corner, dragged.
  void Resize(int Width, int Height) override {
    TWaylandWindow W;
    if (!Find(W)) return;
    const int X = W.Outer.X + W.Outer.W - 2, Y = W.Outer.Y + W.Outer.H - 2;
    Drag(X, Y, X + Width - W.Client.W, Y + Height - W.Client.H);
  }

  bool ChangesDensity() const override { return false; }
  void ChangeDensity(int) override {}
  void ChangePalette(TPaletteKind Kind) override { Portal->Ask(Kind); }

  std::optional<TBoxLook> Box() override {
    const std::optional<TImage> Client = BoxClient();
    if (!Client) return std::nullopt;
    return TBoxLook{Client->W, Client->H, OKIn(*Client)};
  }
  std::optional<TImage> BoxClient() override {
    const std::optional<TRect> Place = BoxPlace();
    if (!Place) return std::nullopt;
    return Crop(Last, *Place);
  }

  void CloseBox() override {
    const std::optional<TRect> Client = BoxPlace();
    if (!Client) return;
    const TRect OK = OKIn(Crop(Last, *Client));
    Weston->X()->Click(Client->X + OK.X + OK.W / 2, Client->Y + OK.Y + OK.H / 2);
    Park();
  }

  std::optional<int> Close() override {
    // The close box, at the right end of the program's own title bar.
    const int Scale = Weston->Scale;
    TWaylandWindow W;
    if (!Find(W)) return std::nullopt;
    Weston->X()->Click(W.Outer.X + W.Outer.W - 14 * Scale, W.Outer.Y + 12 * Scale);
    return Process->WaitForExit();
  }

  std::string Said() override { return Process ? Process->Stderr() : std::string(); }

private:
  bool Find(TWaylandWindow& W) {
    Last = Weston->Capture();
    return !Last.Rgb.empty() && FindWindow(Last, Face(), W);
  }

  // The box, where weston placed it: the active window's title bar, as the
  // modal box takes the focus from the main form; its client area is the
  // face below the bar, inside the frame's border.
  std::optional<TRect> BoxPlace() {
    Last = Weston->Capture();
    int Left = Last.W, Right = -1, Top = Last.H, Bottom = -1;
    // Runs of the bar's colour, longer than a letter's smoothed edge has, and
    // with the bar below them: not a line of that colour alone, as a contrast
    // theme draws outlines and bevels in it.
    const int BarDepth = 10 * Weston->Scale;
    for (int Y = 0; Y + BarDepth < Last.H; ++Y)
      for (int X = 0, Run = 0; X < Last.W; ++X)
        if ((Run = Last.At(X, Y) == ActiveBar() && Last.At(X, Y + BarDepth) == ActiveBar() ? Run + 1 : 0) >= 16) {
          Left = std::min(Left, X - 15), Right = std::max(Right, X);
          Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
        }
    // None, or the main form's while it has the focus.
    auto Near = [&](int A, int B) { return std::abs(A - B) <= 8 * Weston->Scale; };
    if (Right < 0 || (Near(Left, Main.Outer.X) && Near(Top, Main.Outer.Y) &&
                      Near(Right, Main.Outer.X + Main.Outer.W - 1)))
      return std::nullopt;
    int CTop = Top;
    // The first row in the face at both ends, below the caption's letters,
    // which may be in the face's colour.
    while (CTop < Last.H && (Last.At(Left + 8 * Weston->Scale, CTop) != Face() ||
                             Last.At(Right - 8 * Weston->Scale, CTop) != Face()))
      ++CTop;
    int CLeft = Left, CRight = Right;
    while (CLeft < Right && Last.At(CLeft, CTop + 1) != Face()) ++CLeft;
    while (CRight > Left && Last.At(CRight, CTop + 1) != Face()) --CRight;
    int CBottom = CTop;
    while (CBottom + 1 < Last.H && Last.At(CLeft + 1, CBottom + 1) == Face()) ++CBottom;
    if (CTop >= Last.H || CRight <= CLeft) return std::nullopt;
    return TRect{CLeft, CTop, CRight - CLeft + 1, CBottom - CTop + 1};
  }

  // Pressed at one place and released at another, at a person's pace: the
  // compositor starts a move or resize only while the button is still down.
  void Drag(int FromX, int FromY, int ToX, int ToY) {
    TScreen& X = *Weston->X();
    X.PressButtonAt(FromX, FromY);
    std::this_thread::sleep_for(200ms);
    for (int Step = 1; Step <= 10; ++Step) {
      X.MovePointer(FromX + (ToX - FromX) * Step / 10, FromY + (ToY - FromY) * Step / 10);
      std::this_thread::sleep_for(20ms);
    }
    X.ReleaseButtonAt(ToX, ToY);
    Park();
  }

  // Where the tests look for no window.
  void Park() { Weston->X()->MovePointer(Weston->Width * Weston->Scale - 1, Weston->Height * Weston->Scale - 1); }

  std::unique_ptr<TWeston> Weston;
  std::unique_ptr<TSettingsPortal> Portal;
  std::unique_ptr<TProcess> Process;
  TImage Last;
  TWaylandWindow Main;
};

}  // namespace

std::unique_ptr<TBackend> MakeWestonBackend() { return std::make_unique<TWestonDriver>(); }
