#pragma once
// The desktop's theme as XSETTINGS says it to GTK on X, for the palette
// where no settings portal answers (XSettingsFormat.h): the settings
// manager's property, read within a bound, and followed while the program
// runs.

#include <X11/Xlib.h>

#include "XSettingsFormat.h"

class TXConnection;

class TXSettingsWatch {
public:
  explicit TXSettingsWatch(TXConnection& Connection);
  // Finds the manager and says its theme's palette to the layer; from then
  // on its changes, and a new manager's, are followed.
  void Start();
  // True for an event that was the manager's: taken here.
  bool Handle(const XEvent& Event);

private:
  void Read();

  TXConnection& C;
  bool Started = false;
  Atom Selection = None, Settings = None, Manager = None;
  Window Owner = None;
};
