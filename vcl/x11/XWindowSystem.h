#pragma once
// The layer's window system on X: it owns the connection, hands it to every
// window it makes, and knows its forms' windows, as the screen's density is
// theirs together. It owns the session bus too, for the portal's reader and
// the screen readers' bridge, and the bridge, which its windows offer keys to.

#include <memory>
#include <string>
#include <vector>

#include "AtspiBridge.h"
#include "PortalPalette.h"
#include "WindowSystem.h"

class TXConnection;
class TXFormWindow;
class TXSettingsWatch;

class TXWindowSystem : public TWindowSystem {
public:
  // Throws Exception when the display cannot be opened.
  explicit TXWindowSystem(const std::string& Title);
  ~TXWindowSystem() override;

  int NewWindowPixelsPerInch() override;
  TTextExtent MeasureText(const TFont& AFont, std::string_view Utf8) override;
  std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form, TFormDriver* Owner) override;
  void HandleMessage() override;
  void Present() override;

  // A form's window is going: it is told of nothing more.
  void Forget(const TXFormWindow& Gone);
  // As TScreenReaders::OfferKey; false before the bridge starts.
  bool OfferKeyToReader(const TReaderKey& Key);

private:
  // X has one density for the screen: every form is told of a new one.
  void ResourcesChanged();
  void PortalSilent();

  // Before the portal's reader, which may say at once that no portal answers.
  bool NoPortal = false, Ready = false;
  // Before all that listen on it, so that it goes after them.
  TSessionBus SessionBus;
  // Asked first, so that the portal answers while the server is asked its questions.
  TPortalPalette Palette;
  std::unique_ptr<TXConnection> Connection;
  std::unique_ptr<TXSettingsWatch> Settings;
  std::vector<TXFormWindow*> FormWindows;
  // Last, so that it goes first, while the connection is still there.
  std::unique_ptr<TScreenReaders> Readers;
};
