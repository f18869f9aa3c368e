#pragma once
// The seam between the layer and a window system.
//
// A backend (one folder: x11/, win32/, headless/, ...) implements TWindowSystem
// and the drivers below and registers itself (WindowSystemRegistry.h); the rest of
// the layer includes no window system's headers and knows none of its types.
//
// What a backend must do:
//  - make a window per form and per button, report the client size, write
//    and read single pixels straight onto the form's surface;
//  - stand each form's window over the owner the layer hands it (the main
//    form's), and let the one made without an owner stand for the program;
//  - report each form window's density (TFormDriver::PixelsPerInch), and call
//    Form.DensityChanged when it changes (another screen, a new setting);
//    take what the form's refit asks (TWindowDriver::Fit, TFormDriver::Refitted);
//  - say which palette the desktop asks for (DesktopPalette.h), at the start
//    and whenever it changes, and paint a window afresh in the current one
//    when its driver is told (TWindowDriver::PaletteChanged);
//  - call Form.ClientErased for every part of the client area it has
//    repainted as background, as the figure is gone there; it alone says so,
//    for a Refitted's repaint too, and the layer never does;
//  - turn its native input into TInputEvent and hand it to
//    Application.DispatchInput; call Form.WindowDestroyed when the system
//    destroys a window, and Form.Close when the user asks to close one;
//  - where it has no controls of its own, paint through a TPainter of its
//    own, when the system asks: a form's background, then the form's Paint,
//    then each of its buttons over it, drawn by a TDrawnButton from the
//    button's state; and a button again whenever it is told (Repaint);
//  - present what was drawn when Present is called.
// What it gets for free: the press logic and look of a drawn button, keyboard
// routing (Space, Enter, Escape, focus), the modal loop, the error box's layout
// and painting, the scaling rule for every form at every density, and
// exceptions from handlers reaching the application's handler.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Controls.h"
#include "Graphics.h"
#include "Painter.h"

class TButton;
class TForm;

// Only two launcher requests change the first appearance of the main form.
enum class TShowCommand { Normal, Maximized, MinimizedNoActivate };

// A control's window. Destroying the driver destroys the window.
class TWindowDriver {
public:
  virtual ~TWindowDriver() = default;
  // The window system destroyed the window itself: it must not be destroyed
  // again. Nothing to do where the driver holds no handle of it.
  virtual void WindowDestroyed() {}
  // The control's place, size or font changed (its form was fitted to another
  // density): the window takes them as they are now.
  virtual void Fit() {}
  // The control's look changed (a button went down or up, took or lost the
  // focus): where the layer draws it, the window draws it again now, from
  // the control's state; nothing where the window system draws its own.
  virtual void Repaint() {}
  // The system colours changed (Palette.h): the window is painted afresh in
  // them as a repaint paints it, a form's client area as background (calling
  // Form.ClientErased), a frame the window draws itself too. Nothing to do
  // where the window system paints with its own colours.
  virtual void PaletteChanged() {}
};

// A box on a title bar that a window draws itself.
enum class TTitleBox { Minimize, Maximize, Close };

struct TTitleBar {
  struct TPlace {
    int X = 0, Y = 0, Width = 0, Height = 0;
  };
  TPlace Caption;
  std::vector<std::pair<TTitleBox, TPlace>> Boxes;  // left to right
};

// A form's top-level window and the surface its canvas draws on.
class TFormDriver : public TWindowDriver {
public:
  virtual void Show(TShowCommand Command) = 0;
  virtual void Hide() = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // Straight onto the client area; outside it nothing happens.
  virtual void SetPixel(int X, int Y, TColor Color) = 0;
  virtual TColor GetPixel(int X, int Y) = 0;
  // A button's window in this form's client area.
  virtual std::unique_ptr<TWindowDriver> CreateButton(TButton& Button) = 0;
  // The client area's top-left corner on the screen, as far as the system tells.
  virtual void ClientOrigin(int& X, int& Y) { X = Y = 0; }
  // The density of the screen the window is on, in device pixels per inch:
  // 96 times the screen's scale, which may be fractional (120, 144, 252, ...).
  virtual int PixelsPerInch() const = 0;
  // The form was fitted to another density: its font, its controls' places
  // (each already told by Fit) and, for a box sized by its contents, its
  // client size. The window takes them, and its whole client area is painted
  // afresh as background with the form's own face and its buttons, and said
  // so (Form.ClientErased); what was drawn is gone.
  virtual void Refitted() = 0;
  // The window manager's frame around the client area, where it states one.
  virtual bool FrameExtents(int& /*Left*/, int& /*Right*/, int& /*Top*/, int& /*Bottom*/) { return false; }
  // Asks for the keyboard, where the window system lets a program ask.
  virtual void Activate() {}
  // Where the window draws its own title bar: its caption's place and its
  // boxes', in the client area's terms (the bar lies above it, at negative Y).
  // False where the system or a window manager frames the window.
  virtual bool DrawnTitleBar(TTitleBar& /*Bar*/) const { return false; }
  // Does what the box does when the pointer clicks it.
  virtual void PressTitleBox(TTitleBox /*Box*/) {}
};

class TWindowSystem {
public:
  // Destroying the window system closes its connection.
  virtual ~TWindowSystem() = default;

  // How the launcher asked the program to show itself.
  virtual TShowCommand LauncherShowCommand() { return TShowCommand::Normal; }
  // The density a new window starts at, where the system can tell before the
  // window is made (the screen it will open on); once made, the window's
  // driver says its own.
  virtual int NewWindowPixelsPerInch() { return 96; }
  virtual TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) = 0;

  // Owner is the main form's window, which the new one stands over (a box is
  // placed over it and marked as its dialog); null for the main form itself,
  // or where the main form has no window. A window made without an owner
  // stands for the application (its task bar entry, the launch it answers).
  // The owner's driver may be destroyed first: one that keeps it must learn of that.
  // Throws Exception with the system's reason when the window cannot be made.
  virtual std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form, TFormDriver* Owner) = 0;

  // Waits for one event and dispatches it.
  virtual void HandleMessage() = 0;
  // Whatever was drawn since the last call reaches the screen.
  virtual void Present() = 0;

  // The system's own error box, modal over the main form when there is one;
  // returns when it is closed, true. By default false: the system has none,
  // and the application shows the layer's drawn box.
  virtual bool ShowErrorBox(const std::string& Title, const std::string& Message);
  // A failure that ends the program, already on standard error, shown as well
  // where programs are started without standard error to read; returns once
  // it has been seen. By default, nothing more.
  virtual void ShowFatalError(const std::string& Title, const std::string& Message);
};

// The running executable's path, for the application's title.
std::string ExecutablePath();
