#pragma once
// The connection to the X server, private to the layer: the one place that
// knows displays, atoms, colours as pixels and fonts.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <map>
#include <string>
#include <unordered_map>

#include "Controls.h"
#include "Graphics.h"

class TXConnection {
public:
  // Throws Exception when the display cannot be opened.
  TXConnection();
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

  struct TAtoms {
    Atom WM_PROTOCOLS, WM_DELETE_WINDOW, UTF8_STRING, _NET_WM_NAME, _NET_WM_ICON_NAME, _NET_WM_ICON, _NET_WM_PID,
        _NET_WM_STATE, _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ, _NET_FRAME_EXTENTS,
        _NET_REQUEST_FRAME_EXTENTS, _NET_SUPPORTED, _NET_SUPPORTING_WM_CHECK, _NET_WM_WINDOW_TYPE,
        _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_USER_TIME;
  } A;

  unsigned long Pixel(TColor Color);
  const XftColor& TextColor(TColor Color);
  // The font as asked; fontconfig substitutes a missing family.
  XftFont* Font(const TFont& F);
  int PixelsPerInch();
  // Whether a window manager that speaks the extended hints supports Feature.
  bool WindowManagerSupports(Atom Feature);

  // Which control a window belongs to.
  void Register(Window W, TControl* Control) { Controls[W] = Control; }
  void Unregister(Window W) { Controls.erase(W); }
  TControl* Find(Window W) const;

  // Waits for the server to catch up and throws Exception with the server's own
  // message if a request failed since the last check.
  void Check(const std::string& What);

  void SetUtf8Property(Window W, Atom Property, const std::string& Value);

private:
  std::unordered_map<Window, TControl*> Controls;
  std::map<std::string, XftFont*> Fonts;
  std::map<TColor, XftColor> TextColors;
  std::map<TColor, unsigned long> AllocatedPixels;  // for visuals without fixed masks
  std::map<Atom, bool> WmFeatures;
};

// The open connection; throws Exception when Application.Initialize has not opened it.
TXConnection& Server();
bool ServerIsOpen();
void OpenServer();
void CloseServer();
