#include "XSettings.h"

#include <X11/Xatom.h>

#include "Connection.h"
#include "DesktopPalette.h"

namespace {

// A manager's whole property is a few kilobytes; more is not read.
constexpr long MaxPropertyLongs = 16 * 1024;

}  // namespace

TXSettingsWatch::TXSettingsWatch(TXConnection& Connection) : C(Connection) {}

void TXSettingsWatch::Start() {
  if (Started) return;
  Started = true;
  std::string Name = "_XSETTINGS_S" + std::to_string(C.Screen);
  char Settings_[] = "_XSETTINGS_SETTINGS", Manager_[] = "MANAGER";
  char* Names[] = {Name.data(), Settings_, Manager_};
  Atom Atoms[3];
  XInternAtoms(C.Dpy, Names, 3, False, Atoms);
  Selection = Atoms[0];
  Settings = Atoms[1];
  Manager = Atoms[2];
  C.SettingsProperty = Settings;
  // A manager that starts later says so to the root; the connection's own
  // interest in the root's properties stays.
  XSelectInput(C.Dpy, C.Root, PropertyChangeMask | StructureNotifyMask);
  Read();
}

void TXSettingsWatch::Read() {
  TXErrorTrap Trap(C);
  Owner = XGetSelectionOwner(C.Dpy, Selection);
  if (Owner == None) return;
  // Its changes come as property events; should it go, the trap takes the error.
  XSelectInput(C.Dpy, Owner, PropertyChangeMask | StructureNotifyMask);
  Atom Type = None;
  int Format = 0;
  unsigned long Items = 0, After = 0;
  unsigned char* Data = nullptr;
  const int Got = XGetWindowProperty(C.Dpy, Owner, Settings, 0, MaxPropertyLongs, False, Settings, &Type, &Format,
                                     &Items, &After, &Data);
  std::optional<std::string> Theme;
  if (Got == Success && Data && Type == Settings && Format == 8 && After == 0)
    Theme = XSettingsThemeName(std::string_view(reinterpret_cast<const char*>(Data), Items));
  if (Data) XFree(Data);
  try {
    Trap.Check("reading the desktop's settings");
  } catch (const Exception&) {
    return;  // the manager went meanwhile; its successor says so
  }
  DesktopPaletteChanged(PaletteOfThemeName(Theme.value_or("")));
}

bool TXSettingsWatch::Handle(const XEvent& E) {
  if (!Started) return false;
  if (E.type == ClientMessage && E.xclient.window == C.Root && E.xclient.message_type == Manager &&
      static_cast<Atom>(E.xclient.data.l[1]) == Selection) {
    Read();
    return true;
  }
  if (Owner != None && E.xany.window == Owner) {
    if (E.type == DestroyNotify) Owner = None;
    else if (E.type == PropertyNotify && E.xproperty.atom == Settings) Read();
    return true;
  }
  return false;
}
