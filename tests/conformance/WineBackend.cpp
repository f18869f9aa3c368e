// Windows under Wine on a private Xvfb without a window manager. The density
// at the start is the system's (LogPixels in the prefix's registry, set back
// to 96 at the end, as the prefix serves every Wine test); a change while
// running is the message Windows sends a window moved to another monitor.
// Wine draws child windows inside their parent's X window and paints the
// background in its theme's face: places come from Windows itself
// (window_places.exe), and the face is taken as the layer's. A palette is
// set as the system's colours in the program's own process, where Wine has
// its copy of them.

#include <X11/Xlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Backend.h"
#include "Graphics.h"
#include "WineEnv.h"

namespace {

constexpr const char* Caption = "Fails once";
constexpr const char* BoxCaption = "Failonce";

// What window_places.exe says of one window.
struct TPlaces {
  int Width = 0, Height = 0;
  std::optional<TRect> Button;
};

class TWineBackend : public TBackend {
public:
  ~TWineBackend() override {
    if (!Screen) return;
    if (Process && Process->Running()) Process->Stop();
    Run({"wineserver", "-k"});
    Run({"wineserver", "-w"});
    if (Ppi != 96) SetLogPixels(96);
  }

  void Start(int APpi) override {
    Screen = std::make_unique<TScreen>(TWindowManager::Bare);
    Ppi = APpi;
    SetLogPixels(Ppi);
    Process = Screen->Start({"wine", FAILONCE_EXE}, WineEnv());
    Form = Screen->WaitForWindow(Caption);
    if (!Form) throw std::runtime_error("no window came up; Wine said: " + Process->Stderr());
    const bool Drawn = WaitUntil([&] {
      const TRect R = Screen->ClientRect(Form), B = Button();
      if (B.W <= 0) return false;
      Face = Screen->Capture({R.X + R.W - 10, R.Y + R.H - 10, 1, 1}).At(0, 0);
      const std::uint32_t Edge = Screen->Capture({R.X + B.X + B.W / 2, R.Y + B.Y, 1, 1}).At(0, 0);
      return Face != 0 && Edge != Face;
    });
    if (!Drawn) throw std::runtime_error("the button was never drawn; Wine said: " + Process->Stderr());
  }

  TImage Client() override {
    TImage Image = Screen->Capture(Screen->ClientRect(Form));
    for (std::uint32_t& P : Image.Rgb)
      if (P == Face) P = ScreenRgb(clBtnFace);
    return Image;
  }

  TRect Button() override { return Places(Caption).Button.value_or(TRect{}); }

  void Press() override {
    const TRect R = Screen->ClientRect(Form), B = Button();
    Screen->Click(R.X + B.X + B.W / 2, R.Y + B.Y + B.H / 2);
  }

  // Wine repaints a covered window from its own copy.
  bool CoverErases() const override { return false; }
  void Cover() override {}

  // Windows takes the size from the X server in its own time: a press before
  // then would draw on the old one.
  void Resize(int Width, int Height) override {
    Screen->Resize(Form, Width, Height);
    WaitUntil([&] {
      const TPlaces P = Places(Caption);
      return P.Width == Width && P.Height == Height;
    });
  }

  // The palette's face and text as the system's colours, set in the
  // program's process (set_colours.exe): the face on the screen is then the
  // palette's own.
  void ChangePalette(TPaletteKind Kind) override {
    const TPalette& P = PaletteOf(Kind);
    char FaceHex[16], TextHex[16];
    std::snprintf(FaceHex, sizeof FaceHex, "%06X", static_cast<unsigned>(P.BtnFace));
    std::snprintf(TextHex, sizeof TextHex, "%06X", static_cast<unsigned>(P.WindowText));
    Run({"wine", SET_COLOURS_EXE, FaceHex, TextHex});
    const std::uint32_t Bgr = P.BtnFace;
    Face = ((Bgr & 0xFF) << 16) | (Bgr & 0xFF00) | ((Bgr >> 16) & 0xFF);
  }

  void ChangeDensity(int NewPpi) override {
    Run({"wine", SEND_DENSITY_EXE, Caption, std::to_string(NewPpi)});
  }

  // The system's own message box, which the system scales.
  bool BoxFollowsDensity() const override { return false; }
  std::optional<TBoxLook> Box() override {
    const TPlaces P = Places(BoxCaption);
    if (!P.Button) return std::nullopt;
    return TBoxLook{P.Width, P.Height, *P.Button};
  }
  void CloseBox() override {
    const Window W = Screen->FindWindow(BoxCaption);
    const std::optional<TBoxLook> B = Box();
    if (!W || !B) return;
    const TRect R = Screen->ClientRect(W);
    Screen->Click(R.X + B->OK.X + B->OK.W / 2, R.Y + B->OK.Y + B->OK.H / 2);
  }

  std::optional<int> Close() override {
    Screen->SendDeleteWindow(Form);
    return Process->WaitForExit();
  }
  std::string Said() override { return Process ? Process->Stderr() : std::string(); }

private:
  // Runs a Wine command on the screen and returns what it printed; empty
  // when it failed.
  std::string Run(const std::vector<std::string>& Argv) {
    std::unique_ptr<TProcess> P = Screen->Start(Argv, WineEnv());
    if (P->WaitForExit(std::chrono::seconds(30)) != std::optional<int>(0)) return {};
    std::string Out = P->Stdout();
    std::erase(Out, '\r');
    return Out;
  }

  void SetLogPixels(int Value) {
    Run({"wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
         std::to_string(Value), "/f"});
  }

  TPlaces Places(const char* Of) {
    std::istringstream Lines(Run({"wine", WINDOW_PLACES_EXE, Of}));
    TPlaces P;
    std::string Word;
    for (std::string Line; std::getline(Lines, Line);) {
      std::istringstream In(Line);
      TRect R;
      if (!(In >> Word)) continue;
      if (Word == "client")
        In >> P.Width >> P.Height;
      else if (Word == "Button" && In >> R.X >> R.Y >> R.W >> R.H)
        P.Button = R;
    }
    return P;
  }

  std::unique_ptr<TScreen> Screen;
  std::unique_ptr<TProcess> Process;
  Window Form = 0;
  int Ppi = 96;
  std::uint32_t Face = 0;
};

}  // namespace

std::unique_ptr<TBackend> MakeWineBackend() { return std::make_unique<TWineBackend>(); }
