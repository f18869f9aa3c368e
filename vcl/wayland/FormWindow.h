#pragma once
// A form's toplevel on Wayland: an xdg_toplevel whose pixels we keep and
// present ourselves, framed by the compositor where it offers to, else by us.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Buffers.h"
#include "Button.h"
#include "Connection.h"
#include "Frame.h"
#include "Input.h"
#include "SurfaceWindow.h"
#include "WindowSystem.h"


class TWlFormWindow : public TFormDriver, public TWlSurfaceWindow, public TWlButtonCanvas {
public:
  // Owner, where there is one, is the main form's window, which this one's
  // toplevel is the child of while both are there.
  TWlFormWindow(TWlConnection& Connection, TForm& Form, TWlFormWindow* Owner);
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
  int PixelsPerInch() const override { return static_cast<int>(std::lround(96.0 * Scale120 / 120)); }
  // Everything painted afresh on a new buffer at the window's scale.
  void Refitted() override;
  // Wayland tells no window where it is: the window's own top-left corner,
  // its frame's where we draw one, stands for the screen's.
  void ClientOrigin(int& X, int& Y) override {
    X = Frame.Left();
    Y = Frame.Top();
  }
  // The frame we draw, where we draw one.
  bool FrameExtents(int& Left, int& Right, int& Top, int& Bottom) override;
  bool DrawnTitleBar(TTitleBar& Bar) const override;
  void PressTitleBox(TTitleBox Box) override;
  void PaletteChanged() override;

  TObject& Sender() override;
  void Present() override;

  void Attach(TWlButton* Button) override { Buttons.push_back(Button); }
  void Detach(TWlButton* Button) override;
  void PaintButton(TWlButton& Button) override;

  void PointerMotion(double X, double Y) override;
  void PointerButton(std::uint32_t Serial, std::uint32_t Time, std::uint32_t Button, bool Pressed) override;
  void PointerLeave() override;
  void TouchDown(std::uint32_t Serial, std::uint32_t Time, double X, double Y) override;
  void TouchMotion(double X, double Y) override;
  void TouchUp() override;
  void TouchCancel() override;
  void Input(const TInputEvent& Event) override;

  // Listeners' entry points.
  // Dictated: the size is the compositor's to give (maximised, full screen,
  // tiled); Resizing: the user drags an edge.
  void ToplevelConfigure(int Width, int Height, bool Activated, bool Maximized, bool Dictated, bool Resizing);
  void SurfaceConfigure(std::uint32_t Serial);
  void ToplevelClose();
  void DecorationMode(bool ServerSide);
  void OutputEntered(wl_output* Output);
  void OutputLeft(wl_output* Output);
  void OutputChanged(wl_output* Output, bool Removed) override;
  void PreferredScale(std::uint32_t Scale120);

private:
  // The window's scale: buffer pixels per surface unit.
  double Scale() const { return Scale120 / 120.0; }
  // The buffer is sized freely and the viewport maps it onto the surface;
  // otherwise the buffer has a whole scale.
  bool Viewported() const { return Viewport && FractionalScale; }
  void ApplyConfigure();
  // Without the compositor's preferred scale: the largest of the outputs the
  // surface is on.
  void FollowOutputs();
  // Runs work that fits the window to the compositor's size or scale; a
  // failure there ends the program with one line.
  void Refit(const std::function<void()>& Work);
  void Rescale(std::uint32_t NewScale120);
  // The size the window keeps for itself, in surface units at the scale now:
  // its outer size in buffer pixels is what stays. Remembered in OwnSizes.
  void OwnSize(int& Width, int& Height);
  void SetSizeHints(int Width, int Height);
  // A new image of the size, keeping the client pixels that still fit, unless
  // Fresh; the rest painted afresh.
  void Reshape(int SurfaceWidth, int SurfaceHeight, bool Fresh);
  void PaintFrame();
  // The background, the form's own face and the buttons, within Area of the client.
  void PaintClient(const TPixelRect& Area);
  TPixelRect ClientRect() const { return {Frame.Left(), Frame.Top(), ClientWidth(), ClientHeight()}; }
  void FrameAction(TFramePart Part);
  // A point in surface units, in buffer pixels, bounded to well beyond the
  // largest buffer whatever the compositor says.
  int ToPixel(double Units) const;
  // The primary pointer, mouse or finger, at (X, Y) in buffer pixels over Part.
  void PrimaryMoved(int X, int Y, TFramePart Part);
  void PrimaryDown(std::uint32_t Serial, std::uint32_t Time, int X, int Y, TFramePart Part);
  void PrimaryUp(int X, int Y, TFramePart Part);
  // The rest of the press will not come; a box held down rises.
  void PrimaryLost();
  // Where the touch point is, in buffer pixels, and over which part.
  void TouchAt(double X, double Y);
  void MapRequest();

  TWlConnection& C;
  // Each tells the other when it goes.
  TWlFormWindow* Owner;
  std::vector<TWlFormWindow*> Owned;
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
  std::vector<TWlButton*> Buttons;
  std::vector<wl_output*> Outputs;  // those the surface is on

  std::uint32_t Scale120 = 120;
  // The scale before the outputs last changed it, and how many such changes
  // in a row each went back to the one before (see FollowOutputs).
  std::uint32_t ScaleBefore = 0;
  int Reversals = 0;
  bool Mapped = false, Configured = false;
  // The last configure, applied when the compositor ends it with its serial.
  int PendingWidth = 0, PendingHeight = 0;
  std::uint32_t PendingSerial = 0;
  bool HavePending = false;
  bool Activated = false, Maximized = false;
  bool Dictated = false, Resizing = false;
  // The outer size a user's resize left, in buffer pixels; before one, the form's.
  bool Resized = false;
  int ResizedWidth = 0, ResizedHeight = 0;
  // The sizes, in surface units, the window chose itself since the compositor
  // last gave one; a few at most (one per change of scale).
  std::vector<std::pair<int, int>> OwnSizes;
  int SurfaceWidth = 0, SurfaceHeight = 0;  // the window's size, frame included, in surface units

  TFramePart PressedBox = TFramePart::Client;
  TFramePart PointerPart = TFramePart::Client;
  int PointerX = 0, PointerY = 0;  // in buffer pixels
  TFramePart TouchPart = TFramePart::Client;
  int TouchX = 0, TouchY = 0;  // in buffer pixels
  // The last press on the title bar, for a double click.
  std::uint32_t TitlePressTime = 0;
  int TitlePressX = 0, TitlePressY = 0;
  bool TitlePressed = false;
};
