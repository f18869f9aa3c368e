// X on a private Xvfb, bare or under openbox: the density is Xft.dpi in the
// root window's resources, set before the start and changed while it runs,
// as a desktop's settings do. The palette is the desktop's settings portal's,
// on a private session bus.

#include <X11/Xatom.h>

#include <stdexcept>

#include "Backend.h"
#include "Graphics.h"
#include "SettingsPortal.h"

namespace {

class TX11Backend : public TBackend {
public:
  explicit TX11Backend(TWindowManager AWm) : Wm(AWm) {}

  void Start(int Ppi) override {
    Screen = std::make_unique<TScreen>(Wm);
    SetDensity(Ppi);
    Portal = std::make_unique<TSettingsPortal>(TEnvChanges{{"DISPLAY", Screen->DisplayName()}});
    Process = Screen->Start({FAILONCE_PATH}, Portal->Environment());
    Form = Screen->WaitForWindow("Fails once");
    if (!Form) throw std::runtime_error("no window came up; the program said: " + Process->Stderr());
    const bool Painted = WaitUntil([&] {
      const std::optional<TRect> B = Child(Form);
      if (!B) return false;
      // Painted once its bevel shows: the server alone gives it a flat face.
      const TRect R = Screen->ClientRect(Form);
      return Screen->Capture({R.X + B->X, R.Y + B->Y, 2, 1}).At(1, 0) == ScreenRgb(clBtnHighlight);
    });
    if (!Painted) throw std::runtime_error("the button was never painted; the program said: " + Process->Stderr());
    // A window manager may still take the window in hand: start where a user would, once it has.
    if (Wm != TWindowManager::Bare) WaitUntil([&] { return Screen->Focus() == Form; });
  }

  TImage Client() override { return Screen->Capture(Screen->ClientRect(Form)); }
  TRect Button() override { return Child(Form).value_or(TRect{}); }

  void Press() override {
    const TRect R = Screen->ClientRect(Form), B = Button();
    Screen->Click(R.X + B.X + B.W / 2, R.Y + B.Y + B.H / 2);
  }

  void Cover() override {
    Screen->Iconify(Form);
    WaitUntil([&] { return !Screen->Viewable(Form); });
    Screen->Restore(Form);
    WaitUntil([&] { return Screen->Viewable(Form); });
  }

  void Resize(int Width, int Height) override { Screen->Resize(Form, Width, Height); }
  void ChangeDensity(int Ppi) override { SetDensity(Ppi); }
  void ChangePalette(TPaletteKind Kind) override { Portal->Ask(Kind); }

  std::optional<TBoxLook> Box() override {
    const Window W = Screen->FindWindow("Failonce");
    if (!W) return std::nullopt;
    const std::optional<TRect> OK = Child(W);
    if (!OK) return std::nullopt;
    const TRect R = Screen->ClientRect(W);
    return TBoxLook{R.W, R.H, *OK};
  }

  std::optional<TImage> BoxClient() override {
    const Window W = Screen->FindWindow("Failonce");
    if (!W) return std::nullopt;
    return Screen->Capture(Screen->ClientRect(W));
  }

  void CloseBox() override {
    const Window W = Screen->FindWindow("Failonce");
    const std::optional<TRect> OK = W ? Child(W) : std::nullopt;
    if (!OK) return;
    const TRect R = Screen->ClientRect(W);
    Screen->Click(R.X + OK->X + OK->W / 2, R.Y + OK->Y + OK->H / 2);
  }

  std::optional<int> Close() override {
    Screen->SendDeleteWindow(Form);
    return Process->WaitForExit();
  }

  std::string Said() override { return Process ? Process->Stderr() : std::string(); }

private:
  void SetDensity(int Ppi) {
    const std::string Resources = "Xft.dpi:\t" + std::to_string(Ppi) + "\n";
    XChangeProperty(Screen->Dpy(), DefaultRootWindow(Screen->Dpy()), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Resources.data()),
                    static_cast<int>(Resources.size()));
    XSync(Screen->Dpy(), False);
  }

  // A form's one child window, its button, where it is now.
  std::optional<TRect> Child(Window W) {
    const std::vector<Window> Kids = Screen->Children(W);
    XWindowAttributes A;
    if (Kids.size() != 1 || !XGetWindowAttributes(Screen->Dpy(), Kids[0], &A) || A.map_state != IsViewable)
      return std::nullopt;
    return TRect{A.x, A.y, A.width, A.height};
  }

  const TWindowManager Wm;
  std::unique_ptr<TScreen> Screen;
  std::unique_ptr<TSettingsPortal> Portal;
  std::unique_ptr<TProcess> Process;
  Window Form = 0;  // the main form's client window
};

}  // namespace

std::unique_ptr<TBackend> MakeX11Backend() { return std::make_unique<TX11Backend>(TWindowManager::Bare); }
std::unique_ptr<TBackend> MakeX11OpenboxBackend() { return std::make_unique<TX11Backend>(TWindowManager::Openbox); }
