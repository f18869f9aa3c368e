// Xlib for windows and events, Xft for text.

#include "XWindowSystem.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Application.h"
#include "Connection.h"
#include "EventSources.h"
#include "Font.h"
#include "FormWindow.h"
#include "PortalPalette.h"
#include "XSettings.h"
#include "XPainter.h"
#include "WindowSystemRegistry.h"

TXWindowSystem::TXWindowSystem(const std::string& Title)
    : Palette(SessionBus, [this] { PortalSilent(); }), Connection(std::make_unique<TXConnection>(Title)),
      Settings(std::make_unique<TXSettingsWatch>(*Connection)) {
  Ready = true;
  if (NoPortal) Settings->Start();
  Readers = StartScreenReaders(SessionBus);
}

TXWindowSystem::~TXWindowSystem() = default;

bool TXWindowSystem::OfferKeyToReader(const TReaderKey& Key) { return Readers && Readers->OfferKey(Key); }

int TXWindowSystem::NewWindowPixelsPerInch() { return Connection->PixelsPerInch(); }

TTextExtent TXWindowSystem::MeasureText(const TFont& AFont, std::string_view Utf8) {
  return MeasureXText(*Connection, AFont, Utf8);
}

std::unique_ptr<TFormDriver> TXWindowSystem::CreateFormWindow(TForm& Form, TFormDriver* Owner) {
  Palette.TakeWaiting();
  TXErrorTrap Trap(*Connection);
  auto Driver = std::make_unique<TXFormWindow>(*this, *Connection, Form, static_cast<TXFormWindow*>(Owner));
  FormWindows.push_back(Driver.get());
  // The font before the window can show: without one there is nothing to
  // show, and the server works on the window meanwhile.
  XFlush(Connection->Dpy);
  Connection->Font(Form.Font());
  Trap.Check("creating the window of " + (Form.Name.empty() ? Form.ClassName() : Form.Name));
  return Driver;
}

void TXWindowSystem::HandleMessage() {
  // The server's events and the other connections' together; XPending
  // sends what was drawn meanwhile. What another connection did (a reader's
  // press, say) counts as the event: the caller looks at its state again.
  if (!XPending(Connection->Dpy)) {
    // However many changes of the resources came, they are read once,
    // when nothing else waits.
    if (std::exchange(Connection->ResourcesNoticed, false)) return ResourcesChanged();
    WaitForInput(ConnectionNumber(Connection->Dpy));
    if (!XPending(Connection->Dpy)) return;
  }
  XEvent E;
  XNextEvent(Connection->Dpy, &E);
  if (Settings->Handle(E)) return;
  TXWindow* Target = Connection->Find(E.xany.window);
  if (!Target) return;
  // The handler may close the form and so free Target: the sender is taken first.
  Application.Guarded(&Target->Control(), [Target, &E] { Target->HandleEvent(E); });
}

void TXWindowSystem::Present() { XFlush(Connection->Dpy); }

// No portal answers: the settings manager's theme is the palette.
void TXWindowSystem::PortalSilent() {
  NoPortal = true;
  if (Ready) Settings->Start();
}

void TXWindowSystem::Forget(const TXFormWindow& Gone) { std::erase(FormWindows, &Gone); }

// X has one density for the screen: every form is told of a new one. A
// form's handler may close another form, and so free its window, meanwhile.
void TXWindowSystem::ResourcesChanged() {
  if (!Connection->ResourcesChanged()) return;
  const std::vector<TXFormWindow*> Windows = FormWindows;
  for (TXFormWindow* W : Windows)
    if (std::find(FormWindows.begin(), FormWindows.end(), W) != FormWindows.end())
      Application.Guarded(&W->Control(), [W] { W->DensityChanged(); });
}

namespace {

// Tried last: where nothing else answers, X's own message says why.
bool Offered() { return true; }

std::unique_ptr<TWindowSystem> Open(const std::string& Title) { return std::make_unique<TXWindowSystem>(Title); }

const TRegisteredWindowSystem Registered({"x11", 100, Offered, Open});

}  // namespace
