#pragma once
// The desktop's colours as the settings portal says them, on the session bus
// its owner hands it (SessionBus.h): whether dark is preferred (org.freedesktop.appearance
// color-scheme 1) and high contrast (its contrast 1, or, where the portal has
// no such key, org.gnome.desktop.a11y.interface high-contrast), asked at the
// start and followed through the portal's SettingChanged. Each answer is
// said to the layer (DesktopPalette.h). Only a portal already running is
// asked: none is started for us.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "SessionBus.h"

class TPortalPalette : public TBusListener {
public:
  // Asks at once, without waiting for the answer; where there is no session
  // bus, nothing is asked. Unanswered(): no portal answered, for another
  // source to be asked. Bus outlives the reader.
  explicit TPortalPalette(TSessionBus& Bus, std::function<void()> Unanswered = {});

  // Whatever answer has come in already is taken, without waiting: for a
  // window about to be made to be made in its colours.
  void TakeWaiting();

  void Handle(const Wire::TMessage& M) override;

private:
  void Ask();
  void Take(const std::string& Namespace, const std::string& Key, const Wire::TReader::TValue& Value);
  void Tell();

  std::function<void()> OnUnanswered;
  std::uint32_t Query = 0;
  std::string Owner;  // the portal's unique name, once it answered
  bool PreferDark = false, GnomeContrast = false;
  std::optional<bool> Contrast;  // where the portal has the key
};
