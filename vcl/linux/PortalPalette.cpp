/*
 * Follows the desktop's dark and contrast settings over the session bus and reports the resulting
 * palette. The constructor subscribes and then asks; Handle recognises the answer by its serial,
 * remembers who sent it and accepts later changes from that sender alone. Values pass through Take
 * into the fields, from which Tell picks the palette.
 */
#include "PortalPalette.h"

#include "DesktopPalette.h"

namespace {

// Where the settings are, and the two namespaces asked for.
struct {
  const char *Name, *Path, *Interface;
} constexpr Portal{"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                   "org.freedesktop.portal.Settings"};
constexpr const char *Appearance = "org.freedesktop.appearance", *GnomeA11y = "org.gnome.desktop.a11y.interface";

}  // namespace

TPortalPalette::TPortalPalette(TSessionBus& SessionBus, std::function<void()> Unanswered)
    : TBusListener(SessionBus), OnUnanswered(std::move(Unanswered)) {
  if (!Listen()) {
    if (OnUnanswered) OnUnanswered();
    return;
  }
  Bus.CallBus("AddMatch", {std::string("type='signal',interface='") + Portal.Interface +
                           "',member='SettingChanged',path='" + Portal.Path + "'"});
  // A portal started later, or again, is asked then.
  Bus.WatchOwner(Portal.Name);
  Ask();
}

void TPortalPalette::Ask() {
  // A new question replaces the serial, so a late reply to an earlier one matches nothing.
  Query = Bus.Call(Portal.Name, Portal.Path, Portal.Interface, "ReadAll", {Appearance, GnomeA11y}, true, true);
}

void TPortalPalette::TakeWaiting() {
  if (Listening() && Query) Bus.Dispatch();
}

void TPortalPalette::Handle(const Wire::TMessage& M) {
  Wire::TReader R(M);
  if (std::optional<std::string> New = NewOwnerOf(M, Portal.Name)) {
    // Signals are ignored until the new owner has answered; meanwhile the last palette stands.
    Owner.clear();
    if (!New->empty()) Ask();
  } else if (M.Type == Wire::Signal && !Owner.empty() && M.Sender == Owner && M.Member == "SettingChanged" &&
             M.Interface == Portal.Interface && M.Signature == "ssv") {
    const std::string Namespace = R.String(), Key = R.String();
    Take(Namespace, Key, R.Variant());
    Tell();
  } else if ((M.Type == Wire::MethodReturn || M.Type == Wire::Error) && Query && M.ReplySerial == Query) {
    Query = 0;
    if (M.Type != Wire::MethodReturn || M.Signature != "a{sa{sv}}") {
      if (OnUnanswered) OnUnanswered();
      return;
    }
    Owner = M.Sender;
    // A restarted portal may lack the key, and an old value would then hide GnomeContrast.
    Contrast.reset();
    for (const Wire::TReader::TGroup& G : R.Groups())
      for (const Wire::TReader::TEntry& E : G.Entries) Take(G.Name, E.Name, E);
    Tell();
  }
}

void TPortalPalette::Take(const std::string& Namespace, const std::string& Key, const Wire::TReader::TValue& Value) {
  // Only 1 means dark; any other number clears the preference.
  if (Namespace == Appearance && Key == "color-scheme" && Value.Number) PreferDark = *Value.Number == 1;
  if (Namespace == Appearance && Key == "contrast" && Value.Number) Contrast = *Value.Number == 1;
  if (Namespace == GnomeA11y && Key == "high-contrast" && Value.Boolean) GnomeContrast = *Value.Boolean;
}

// A contrast of false from the portal still wins over a true GnomeContrast.
void TPortalPalette::Tell() { DesktopPaletteChanged(PaletteFor(PreferDark, Contrast.value_or(GnomeContrast))); }
