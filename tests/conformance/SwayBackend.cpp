// Wayland under a private headless sway: the density is an output's scale,
// set before the start and changed while the program runs. Two outputs side
// by side at the same scale: the main form stands at the first one's corner,
// and the error box is sent to the second, so that each is found alone on its
// output. sway's headless backend has no pointer: a press is the space key on
// the focused button, as a keyboard user gives it.
//
// Here the density changes while the program runs, which weston
// (WestonBackend.cpp) cannot do.

#include <algorithm>
#include <stdexcept>

#include "Backend.h"
#include "ClientLook.h"
#include "SettingsPortal.h"
#include "Sway.h"

namespace {

const std::string MainForm = "[title=\"^Fails once$\"] ";
const std::string ErrorBox = "[title=\"^Failonce$\"] ";

class TSwayBackend : public TBackend {
public:
  void Start(int StartPpi) override {
    Sway = std::make_unique<TSway>(2);
    SetScale(StartPpi);
    // The portal's toolkit connects to sway as any client does.
    Portal = std::make_unique<TSettingsPortal>(Sway->ClientEnv());
    Process = Sway->Start({FAILONCE_PATH}, Portal->Environment());
    if (!WaitUntil([&] { return Sway->Command(MainForm + "move position 0 0") && Button().W > 0; }))
      throw std::runtime_error("the window never showed with its button; the program said: " + Process->Stderr());
  }

  TImage Client() override {
    const TImage Shot = Sway->Capture("HEADLESS-1");
    TWaylandWindow W;
    if (Shot.Rgb.empty() || !FindWindow(Shot, Face(), W)) return {};
    return Crop(Shot, W.Client);
  }

  TRect Button() override { return ButtonIn(Client()); }

  void Press() override {
    Sway->Command(MainForm + "focus");
    Sway->Type("space");
  }

  // The compositor keeps the window's buffer and shows it again uncovered:
  // the program is not asked to repaint.
  bool CoverErases() const override { return false; }
  void Cover() override {}

  // sway's sizes are in surface units.
  void Resize(int Width, int Height) override {
    Sway->Command(MainForm + "resize set " + std::to_string(Width * 96 / Ppi) + " " +
                  std::to_string(Height * 96 / Ppi));
    Sway->Command(MainForm + "move position 0 0");
  }

  void ChangePalette(TPaletteKind Kind) override { Portal->Ask(Kind); }

  void ChangeDensity(int NewPpi) override {
    SetScale(NewPpi);
    // Where sway puts a floating window after the change is its own affair.
    Sway->Command(MainForm + "move position 0 0");
    Sway->Command(ErrorBox + "move position 0 0");
  }

  std::optional<TBoxLook> Box() override {
    const std::optional<TImage> Client = BoxClient();
    if (!Client) return std::nullopt;
    return TBoxLook{Client->W, Client->H, OKIn(*Client)};
  }
  std::optional<TImage> BoxClient() override {
    // The command fails while there is no box.
    if (!Sway->Command(ErrorBox + "move container to output HEADLESS-2, move position 0 0")) return std::nullopt;
    // Offered another size once, as a user's resize would: a box sized by its
    // contents keeps its own, at this density and the next.
    if (!Offered) Offered = Sway->Command(ErrorBox + "resize set 400 300");
    const TImage Shot = Sway->Capture("HEADLESS-2");
    TWaylandWindow W;
    if (Shot.Rgb.empty() || !FindWindow(Shot, Face(), W)) return std::nullopt;
    return Crop(Shot, W.Client);
  }

  // OK has the focus in the box.
  void CloseBox() override {
    if (!Sway->Command(ErrorBox + "focus")) return;
    Sway->Type("space");
  }

  std::optional<int> Close() override {
    Sway->Command(MainForm + "kill");
    return Process->WaitForExit();
  }

  std::string Said() override { return Process ? Process->Stderr() : std::string(); }

private:
  void SetScale(int NewPpi) {
    Ppi = NewPpi;
    for (const char* Output : {"HEADLESS-1", "HEADLESS-2"})
      if (!Sway->Command("output " + std::string(Output) + " scale " + std::to_string(Ppi / 96.0)))
        throw std::runtime_error("sway took no scale for " + std::to_string(Ppi) + " dpi");
  }

  std::unique_ptr<TSway> Sway;
  std::unique_ptr<TSettingsPortal> Portal;
  std::unique_ptr<TProcess> Process;
  int Ppi = 96;
  bool Offered = false;
};

}  // namespace

std::unique_ptr<TBackend> MakeSwayBackend() { return std::make_unique<TSwayBackend>(); }
