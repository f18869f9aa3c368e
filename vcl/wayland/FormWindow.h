#pragma once
// A form's toplevel on Wayland: an xdg_toplevel whose pixels we keep and
// present ourselves, framed by the compositor where it offers to, else by us.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Buffers.h"
#include "Connection.h"
#include "Frame.h"
#include "Input.h"
#include "WindowSystem.h"

class TWlButtonWindow;

class TWlFormWindow : public TFormDriver {
public:
  explicit TWlFormWindow(TForm& Form);
  ~TWlFormWindow() override;

  TForm& Form;

  void WindowDestroyed() override {}
  void Show(TShowCommand Command) override;
  void Hide() override;
  int ClientWidth() const override { return Image.Width() - Frame.Width(); }
  int ClientHeight() const override { return Image.Height() - Frame.Height(); }
  void SetPixel(int X, int Y, TColor Color) override;
  TColor GetPixel(int X, int Y) override;
  std::unique_ptr<TWindowDriver> CreateButton(TButton& Button) override;

  // What changed since the last present reaches the compositor.
  void Present();

  // The drawn buttons' entry points.
  void Attach(TWlButtonWindow* Button) { Buttons.push_back(Button); }
  void Detach(TWlButtonWindow* Button);
  void PaintButton(TWlButtonWindow& Button);

  // The seat's events for this window, in surface units.
  void PointerMotion(double X, double Y);
  // Time is the compositor's, in milliseconds.
  void PointerButton(std::uint32_t Serial, std::uint32_t Time, std::uint32_t Button, bool Pressed);
  void PointerLeave();
  void Input(const TInputEvent& Event);

  // Listeners' entry points.
  void ToplevelConfigure(int Width, int Height, bool Activated, bool Maximized);
  void SurfaceConfigure(std::uint32_t Serial);
  void DecorationMode(bool ServerSide);
  void OutputEntered(wl_output* Output);
  void OutputLeft(wl_output* Output);
  void PreferredScale(std::uint32_t Scale120);

private:
  // The window's scale: buffer pixels per surface unit.
  double Scale() const { return Scale120 / 120.0; }
  bool Fractional() const { return Scale120 % 120 != 0; }
  void ApplyConfigure();
  // Runs work that fits the window to the compositor's size or scale; a
  // failure there ends the program with one line.
  void Refit(const std::function<void()>& Work);
  void Rescale(std::uint32_t NewScale120);
  // A new image of the size, keeping the client pixels that still fit, unless
  // Fresh; the rest painted afresh.
  void Reshape(int SurfaceWidth, int SurfaceHeight, bool Fresh);
  void PaintFrame();
  // The background, the form's own face and the buttons, within Area of the client.
  void PaintClient(const TPixelRect& Area);
  TPixelRect ClientRect() const { return {Frame.Left(), Frame.Top(), ClientWidth(), ClientHeight()}; }
  void FrameAction(TFramePart Part);
  void MapRequest();

  TWlConnection& C;
  wl_surface* Surface = nullptr;
  xdg_surface* XdgSurface = nullptr;
  xdg_toplevel* Toplevel = nullptr;
  zxdg_toplevel_decoration_v1* Decoration = nullptr;
  wp_viewport* Viewport = nullptr;
  wp_fractional_scale_v1* FractionalScale = nullptr;

  TShmBuffers Buffers;
  TPixelImage Image;
  TPixelRect Damage;
  bool CommitNeeded = false;
  TFrame Frame;
  std::vector<TWlButtonWindow*> Buttons;
  std::vector<wl_output*> Outputs;  // those the surface is on

  std::uint32_t Scale120 = 120;
  bool Mapped = false, Configured = false;
  // The last configure, applied when the compositor ends it with its serial.
  int PendingWidth = 0, PendingHeight = 0;
  std::uint32_t PendingSerial = 0;
  bool HavePending = false;
  bool Activated = false, Maximized = false;
  int SurfaceWidth = 0, SurfaceHeight = 0;  // the window's size, frame included, in surface units
  // The size before maximising, which a compositor that leaves the size to
  // the client after un-maximising (0 × 0) gets back.
  int NormalWidth = 0, NormalHeight = 0;

  TFramePart PressedBox = TFramePart::Client;
  TFramePart PointerPart = TFramePart::Client;
  bool ClientHeld = false;
  int PointerX = 0, PointerY = 0;  // in buffer pixels
  // The last press on the title bar, for a double click.
  std::uint32_t TitlePressTime = 0;
  int TitlePressX = 0, TitlePressY = 0;
  bool TitlePressed = false;
};
