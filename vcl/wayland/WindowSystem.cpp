// The layer's window system on Wayland: it owns the connection to the
// compositor, the session bus and the screen readers' bridge, and hands them
// to what it starts.

#include "WindowSystem.h"

#include <cstdlib>
#include <memory>

#include "AtspiBridge.h"
#include "Connection.h"
#include "FormWindow.h"
#include "ImagePainter.h"
#include "PortalPalette.h"
#include "WindowSystemRegistry.h"

namespace {

class TWlWindowSystem : public TWindowSystem {
public:
  explicit TWlWindowSystem(const std::string& Title)
      : Palette(SessionBus), Connection(Title), Readers(StartScreenReaders(SessionBus)) {
    Connection.Readers = Readers.get();
  }
  ~TWlWindowSystem() override { Connection.Readers = nullptr; }

  // Until the window says which outputs it is on (see StartScale).
  int NewWindowPixelsPerInch() override { return 96 * Connection.StartScale(); }

  TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) override {
    return ::MeasureText(Connection.Fonts, Font, Utf8);
  }

  std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form, TFormDriver* Owner) override {
    Palette.TakeWaiting();
    return std::make_unique<TWlFormWindow>(Connection, Form, static_cast<TWlFormWindow*>(Owner));
  }

  void HandleMessage() override { Connection.RunOne(); }

  void Present() override { Connection.PresentAll(); }

private:
  // Before all that listen on it, so that it goes after them.
  TSessionBus SessionBus;
  // Asked first, so that the portal answers while the compositor is asked its questions.
  TPortalPalette Palette;
  TWlConnection Connection;
  // Last, so that it goes first, while the connection is still there.
  std::unique_ptr<TScreenReaders> Readers;
};

// A session names its compositor in the environment; whether it answers is
// for Open to find out.
bool Offered() {
  for (const char* Name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
    if (const char* Value = std::getenv(Name); Value && *Value) return true;
  return false;
}

std::unique_ptr<TWindowSystem> Open(const std::string& Title) { return std::make_unique<TWlWindowSystem>(Title); }

// Before X: where both are there, the compositor's own protocol draws at its scale.
const TRegisteredWindowSystem Registered({"wayland", 0, Offered, Open});

}  // namespace
