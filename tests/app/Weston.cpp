/*
 * Starts a private weston, waits until it shows its plain background, and turns what it shows into
 * images that can be measured. The constructor repeats Capture and AllBackground until the shell
 * has painted. On the X11 backend Capture reads the X screen; headless, it runs
 * weston-screenshooter and passes the picture through convert to ParsePpm. ClientEnv leads the
 * screenshooter and the programs under test to the runtime folder and socket the constructor set
 * up. FindWindow and Crop work on a finished image alone.
 */
#include "Weston.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// An empty image, as a failed capture gives, counts as not painted yet, so the constructor's wait
// goes on. A pixel is excused only when both its column and its row are among the last
// PointerCorner ones.
bool AllBackground(const TImage& Image) {
  if (Image.Rgb.empty()) return false;
  for (int Y = 0; Y < Image.H; ++Y)
    for (int X = 0; X < Image.W; ++X)
      if (Image.At(X, Y) != WestonBackground && (X < Image.W - PointerCorner || Y < Image.H - PointerCorner))
        return false;
  return true;
}

}  // namespace

TWeston::TWeston(TWestonBackend ABackend, int AScale, int AWidth, int AHeight)
    : Backend(ABackend), Scale(AScale), Width(AWidth), Height(AHeight) {
  if (Backend == TWestonBackend::X11) Screen = std::make_unique<TScreen>(TWindowManager::Bare);
  RuntimeDir = Temp.Path() + "/runtime";
  std::filesystem::create_directories(RuntimeDir);
  // The XDG rules want this folder open to its owner alone, mode 0700.
  std::filesystem::permissions(RuntimeDir, std::filesystem::perms::owner_all);
  Socket = "parabola-test-" + std::to_string(getpid());
  // No animations, which would spoil the pictures; a plain background, no
  // panel, no lock; the on-screen keyboard's helper replaced by one that exits.
  const std::string Config = Temp.Path() + "/weston.ini";
  std::ofstream(Config) << "[core]\nidle-time=0\n"
                           "[shell]\nbackground-color=0xff204060\npanel-position=none\nlocking=false\n"
                           "animation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n"
                           "[input-method]\npath=/bin/true\n";
  // --debug lets weston-screenshooter, run as an ordinary client, copy the output.
  std::vector<std::string> Argv{"weston",
                                "--backend=" + std::string(Backend == TWestonBackend::X11 ? "x11" : "headless") +
                                    "-backend.so",
                                "--use-pixman",
                                "--socket=" + Socket,
                                "--config=" + Config,
                                "--width=" + std::to_string(Width),
                                "--height=" + std::to_string(Height),
                                "--scale=" + std::to_string(Scale),
                                "--idle-time=0",
                                "--debug"};
  TEnvChanges Env{{"XDG_RUNTIME_DIR", RuntimeDir}, {"WAYLAND_DISPLAY", std::nullopt},
                  {"WAYLAND_SOCKET", std::nullopt}, {"HOME", Temp.Path()}, {"XDG_CONFIG_HOME", Temp.Path()}};
  Env.emplace_back("DISPLAY", Screen ? std::optional<std::string>(Screen->DisplayName()) : std::nullopt);
  Compositor = std::make_unique<TProcess>(Argv, Env, Temp.Path() + "/weston");
  // Ready once its shell has painted the background all over.
  if (!WaitUntil([&] { return !Compositor->Running() || std::filesystem::exists(RuntimeDir + "/" + Socket); }) ||
      !Compositor->Running())
    throw std::runtime_error("weston did not start: " + Compositor->Stderr());
  // Kept outside the wait so that the failure message can name the first pixel that is not
  // background.
  TImage Last;
  if (!WaitUntil([&] {
        // Weston moves its pointer by X's motion relative to where X said it
        // entered: out of weston's window and back in, so that the two agree.
        if (Screen) {
          // The second move ends on the output's last pixel, inside the corner AllBackground
          // leaves out: 640x480 at scale 2 gives 1279,959.
          Screen->MovePointer(Screen->Width() - 1, Screen->Height() - 1);
          Screen->MovePointer(Width * Scale - 1, Height * Scale - 1);
        }
        return AllBackground(Last = Capture());
      })) {
    std::string Seen = Last.Rgb.empty() ? "nothing" : "";
    for (int Y = 0; Y < Last.H && Seen.empty(); ++Y)
      for (int X = 0; X < Last.W && Seen.empty(); ++X)
        if (Last.At(X, Y) != WestonBackground)
          Seen = "colour " + std::to_string(Last.At(X, Y)) + " at " + std::to_string(X) + "," + std::to_string(Y);
    throw std::runtime_error("weston's shell did not paint its background (" + Seen + "): " + Compositor->Stderr());
  }
}

// On the X11 backend weston is a client of Screen, so it goes before the screen does.
TWeston::~TWeston() {
  Compositor.reset();
  Screen.reset();
}

// WAYLAND_SOCKET is removed because libwayland would prefer it to WAYLAND_DISPLAY.
TEnvChanges TWeston::ClientEnv() const {
  return {{"XDG_RUNTIME_DIR", RuntimeDir}, {"WAYLAND_DISPLAY", Socket}, {"WAYLAND_SOCKET", std::nullopt},
          {"DISPLAY", std::nullopt}};
}

std::unique_ptr<TProcess> TWeston::Start(const std::vector<std::string>& Argv, const TEnvChanges& Env) {
  // Shared by all instances in the process, so each program started gets output files of its own.
  static int Started = 0;
  TEnvChanges All = ClientEnv();
  All.insert(All.end(), Env.begin(), Env.end());
  return std::make_unique<TProcess>(ProgramCommand(Argv), All, Temp.Path() + "/program" + std::to_string(++Started));
}

TImage TWeston::Capture() {
  if (Screen) {
    // The pointer is drawn by weston into its output: the corner it is parked
    // in, bottom right, shows it.
    return Screen->Capture({0, 0, Width * Scale, Height * Scale});
  }
  static int Taken = 0;
  // The screenshooter names its own file, so each shot gets a new folder, searched below by
  // extension.
  const std::string Dir = Temp.Path() + "/shot" + std::to_string(++Taken);
  std::filesystem::create_directories(Dir);
  TProcess Shooter({"weston-screenshooter"}, ClientEnv(), Dir + "/shooter", Dir);
  if (Shooter.WaitForExit() != 0) return {};
  for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
    if (Entry.path().extension() != ".png") continue;
    // ParsePpm accepts only a maximum of 255, hence the depth of 8.
    TProcess Convert({"convert", Entry.path().string(), "-depth", "8", Dir + "/shot.ppm"}, {}, Dir + "/convert");
    if (Convert.WaitForExit() != 0) return {};
    TImage Image = ParsePpm(ReadFile(Dir + "/shot.ppm"));
    // Removes the folder being iterated, so the loop must not go on after this; the return sees to
    // that.
    std::filesystem::remove_all(Dir);
    return Image;
  }
  return {};
}

// Signal has to be one that ends weston: if it is still running when the wait gives up, this
// throws.
void TWeston::Kill(int Signal) {
  kill(Compositor->Pid(), Signal);
  if (!Compositor->WaitForExit()) throw std::runtime_error("weston outlived its kill");
}

TImage ParsePpm(const std::string& Data) {
  std::istringstream In(Data);
  std::string Magic;
  int W = 0, H = 0, Max = 0;
  In >> Magic >> W >> H >> Max;
  // Takes exactly the one whitespace byte after the header. Skipping more could swallow pixels,
  // since a colour byte may equal a space or a newline.
  In.get();
  if (Magic != "P6" || W <= 0 || H <= 0 || Max != 255) throw std::runtime_error("not an 8-bit PPM picture");
  TImage Image{W, H, std::vector<std::uint32_t>(static_cast<std::size_t>(W) * static_cast<std::size_t>(H))};
  for (auto& Pixel : Image.Rgb) {
    unsigned char Rgb[3];
    if (!In.read(reinterpret_cast<char*>(Rgb), 3)) throw std::runtime_error("a PPM picture cut short");
    Pixel = (static_cast<std::uint32_t>(Rgb[0]) << 16) | (static_cast<std::uint32_t>(Rgb[1]) << 8) | Rgb[2];
  }
  return Image;
}

// R is not clipped, so it should lie within Image.
TImage Crop(const TImage& Image, const TRect& R) {
  TImage Cut{R.W, R.H, {}};
  for (int Y = R.Y; Y < R.Y + R.H; ++Y)
    for (int X = R.X; X < R.X + R.W; ++X) Cut.Rgb.push_back(Image.At(X, Y));
  return Cut;
}

bool FindWindow(const TImage& Image, std::uint32_t ClientColor, TWaylandWindow& Found) {
  int Left = Image.W, Right = -1, Top = Image.H, Bottom = -1;
  for (int Y = 0; Y < Image.H; ++Y)
    for (int X = 0; X < Image.W; ++X) {
      if (Image.At(X, Y) == WestonBackground) continue;
      // A window reaching into this corner is still measured by its pixels outside it.
      if (X >= Image.W - PointerCorner && Y >= Image.H - PointerCorner) continue;
      Left = std::min(Left, X), Right = std::max(Right, X);
      Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
    }
  if (Right < 0) return false;
  // Right and Bottom are the last pixels inside, hence the + 1: columns 10 to 19 are 10 wide.
  // Outer is already set if the client search below fails.
  Found.Outer = {Left, Top, Right - Left + 1, Bottom - Top + 1};
  // The client area: inward from each edge of the frame until its colour shows,
  // along lines that meet neither the button nor the figure; down from the
  // title bar between its caption and its boxes, whose marks may be in the
  // client's colour.
  const int MidY = Bottom - 3, MidX = Right - 3;
  // With Bottom at 400 the sideways scans run along row 389, eight above MidY.
  int CL = Left, CR = Right, CT = Top, CB = Bottom;
  while (CL < Right && Image.At(CL, MidY - 8) != ClientColor) ++CL;
  while (CR > Left && Image.At(CR, MidY - 8) != ClientColor) --CR;
  while (CT < Bottom && Image.At((Left + Right) / 2, CT) != ClientColor) ++CT;
  while (CB > Top && Image.At(MidX - 8, CB) != ClientColor) --CB;
  // A scan that never meets the colour stops at the opposite edge, so the pair crosses.
  if (CR < CL || CB < CT) return false;
  Found.Client = {CL, CT, CR - CL + 1, CB - CT + 1};
  return true;
}
