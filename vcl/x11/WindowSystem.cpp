// The layer's window system on X: Xlib for windows and events, Xft for text.

#include "Application.h"
#include "WindowSystem.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "AtspiBridge.h"
#include "Connection.h"
#include "EventSources.h"
#include "Font.h"
#include "FormWindow.h"
#include "PortalPalette.h"
#include "XSettings.h"
#include "XPainter.h"
#include "WindowSystems.h"

namespace {

class TXWindowSystem : public TWindowSystem {
public:
  explicit TXWindowSystem(const std::string& Title)
      : Palette([this] { PortalSilent(); }), Connection(std::make_unique<TXConnection>(Title)),
        Settings(*Connection) {
    Ready = true;
    if (NoPortal) Settings.Start();
    StartAtspi();
  }
  ~TXWindowSystem() override { StopAtspi(); }

  int NewWindowPixelsPerInch() override { return Connection->PixelsPerInch(); }

  TTextExtent MeasureText(const TFont& AFont, std::string_view Utf8) override { return MeasureXText(AFont, Utf8); }

  std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form) override {
    Palette.TakeWaiting();
    TXErrorTrap Trap(*Connection);
    auto Driver = std::make_unique<TXFormWindow>(Form);
    // The font before the window can show: without one there is nothing to
    // show, and the server works on the window meanwhile.
    XFlush(Connection->Dpy);
    Connection->Font(Form.Font());
    Trap.Check("creating the window of " + (Form.Name.empty() ? Form.ClassName() : Form.Name));
    return Driver;
  }

  void HandleMessage() override {
    // The server's events and the other connections' together; XPending
    // sends what was drawn meanwhile. What another connection did (a reader's
    // press, say) counts as the event: the caller looks at its state again.
    if (!XPending(Connection->Dpy)) {
      WaitForInput(ConnectionNumber(Connection->Dpy));
      if (!XPending(Connection->Dpy)) return;
    }
    XEvent E;
    XNextEvent(Connection->Dpy, &E);
    if (Settings.Handle(E)) return;
    if (E.type == PropertyNotify && E.xproperty.window == Connection->Root) {
      if (E.xproperty.atom == XA_RESOURCE_MANAGER) ResourcesChanged();
      return;
    }
    TXWindow* Target = Connection->Find(E.xany.window);
    if (!Target) return;
    // The handler may close the form and so free Target: the sender is taken first.
    Application.Guarded(&Target->Control(), [Target, &E] { Target->HandleEvent(E); });
  }

  void Present() override { XFlush(Connection->Dpy); }

private:
  // No portal answers: the settings manager's theme is the palette.
  void PortalSilent() {
    NoPortal = true;
    if (Ready) Settings.Start();
  }

  // X has one density for the screen: every form is told of a new one.
  void ResourcesChanged() {
    if (!Connection->ResourcesChanged()) return;
    const std::vector<TXFormWindow*> Windows = Connection->FormWindows;
    for (TXFormWindow* W : Windows)
      if (std::find(Connection->FormWindows.begin(), Connection->FormWindows.end(), W) !=
          Connection->FormWindows.end())
        Application.Guarded(&W->Control(), [W] { W->DensityChanged(); });
  }

  // Before the portal's reader, which may say at once that no portal answers.
  bool NoPortal = false, Ready = false;
  // Asked first, so that the portal answers while the server is asked its questions.
  TPortalPalette Palette;
  std::unique_ptr<TXConnection> Connection;
  TXSettingsWatch Settings;
};

// Tried last: where nothing else answers, X's own message says why.
bool Offered() { return true; }

std::unique_ptr<TWindowSystem> Open(const std::string& Title) { return std::make_unique<TXWindowSystem>(Title); }

const TRegisteredWindowSystem Registered({"x11", 100, Offered, Open});

}  // namespace
