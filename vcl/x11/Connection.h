#pragma once
// The connection to the X server, private to the layer: the one place that
// knows displays, atoms, colours as pixels and fonts.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Controls.h"
#include "Form.h"
#include "Graphics.h"

class TDeadline;
class TXFont;
class TXWindow;

class TXConnection {
public:
  // Throws Exception when the display cannot be opened. Title heads the line
  // printed should the connection be lost, or should the server not answer
  // within ConnectDeadlineSeconds from the start till the first window shows.
  explicit TXConnection(const std::string& Title);
  ~TXConnection();
  TXConnection(const TXConnection&) = delete;
  TXConnection& operator=(const TXConnection&) = delete;

  Display* Dpy = nullptr;
  int Screen;
  Window Root;
  Visual* Vis;
  Colormap Cmap;
  int Depth;
  GC Gc;  // one GC for all plain drawing; its foreground is set per use

  // Interned in one round trip; each member's name is beside it in Connection.cpp's table.
  struct TAtoms {
    Atom WM_PROTOCOLS, WM_DELETE_WINDOW, UTF8_STRING, _NET_WM_NAME, _NET_WM_ICON_NAME, _NET_WM_ICON, _NET_WM_PID,
        _NET_WM_STATE, _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ, _NET_FRAME_EXTENTS,
        _NET_REQUEST_FRAME_EXTENTS, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_USER_TIME;
  } A;

  // The colour's pixel; where the colour map is full, its nearest colour's.
  unsigned long Pixel(TColor Color);
  const XftColor& TextColor(TColor Color);
  // Whether text goes through the Render extension; else Xft draws it with
  // core requests, which keep to the colour map's own pixels.
  bool RenderText() const { return Vis->c_class == TrueColor; }
  // The font as asked, opened once; fontconfig substitutes a missing family
  // and any installed font supplies a missing character.
  TXFont& Font(const TFont& F);
  // The screen's density, within MinPixelsPerInch..MaxPixelsPerInch: Xft.dpi
  // of the server's resources, else from the screen's size.
  int PixelsPerInch() const { return Ppi; }
  // The root's resources changed: reads them again, and Xft.dpi from them
  // when they are not as last read; true when the density it gives is another.
  bool ResourcesChanged();
  // Set when the server says the root's resources changed; such notices are
  // not queued, so that a run of them is one reading.
  bool ResourcesNoticed = false;
  // The settings manager's property, where one is followed (XSettings.h).
  Atom SettingsProperty = None;
  // Property on W as 32-bit items of Type, at most MaxItems of them: empty
  // when it is missing or of another type or format.
  std::vector<long> Property32(Window W, Atom Property, Atom Type, long MaxItems);

  // Which of our windows an event is for.
  void Register(Window W, TXWindow* Target) { Windows[W] = Target; }
  void Unregister(Window W) { Windows.erase(W); }
  TXWindow* Find(Window W) const;

  // The program's name, for the line said when the connection is lost.
  std::string Title;
  // The server reports a held key's repeats as presses alone, with one
  // release at the end (asked for once, for the whole connection, when the
  // first window shows: no key comes before it).
  bool DetectableAutoRepeat = false;
  void SetUtf8Property(Window W, Atom Property, const std::string& Value);
  // A window was mapped: once the server has taken that, the start's deadline ends.
  void Shown();

private:
  // From the resources' Xft.dpi, or the screen's size where they have none.
  int DensityFrom(const char* XftDpi) const;
  int Ppi = 96;
  std::string Resources;  // as last read
  std::unique_ptr<TDeadline> StartDeadline;
  std::unordered_map<Window, TXWindow*> Windows;
  std::map<std::string, std::unique_ptr<TXFont>> Fonts;
  std::map<TColor, XftColor> TextColors;
  std::map<std::uint32_t, unsigned long> AllocatedPixels;  // by value, for visuals without fixed masks
  std::vector<XColor> MapColors;                     // the colour map as read once it was full
  unsigned long NearestPixel(unsigned R, unsigned G, unsigned B);
};

// Protocol errors are never fatal. Those of the requests made while a trap
// lives are caught by it, for Check to raise; any other is dropped.
class TXErrorTrap {
public:
  explicit TXErrorTrap(TXConnection& Connection);
  ~TXErrorTrap();
  TXErrorTrap(const TXErrorTrap&) = delete;
  TXErrorTrap& operator=(const TXErrorTrap&) = delete;

  // Waits for the server to catch up, where it has not answered every
  // request yet; throws Exception "What: <the server's message>" for the
  // first request since the trap was set that failed.
  void Check(const std::string& What);
  // Called by the connection's error handler with the failed request's
  // number: one made before this trap was set is the outer trap's.
  void Caught(unsigned long Serial, const std::string& Message);

private:
  Display* Dpy;
  TXErrorTrap* Outer;
  unsigned long Start;
  std::string First;
};

