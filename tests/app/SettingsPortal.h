#pragma once
// The desktop's settings portal as a desktop runs it, for one test: a private
// session bus with xdg-desktop-portal and its GTK backend on it, reading
// GSettings from a key file in the test's own folder, so that nothing reads
// or touches the user's settings. Its processes are stopped by id when the
// object goes.

#include <memory>
#include <string>

#include "Palette.h"
#include "ScreenSession.h"

class TSettingsPortal {
public:
  // DisplayEnv: where the GTK backend may open its display ({"DISPLAY", ":N"}
  // or a Wayland socket's variables). Starts asking for Kind, and returns
  // once the portal answers so.
  explicit TSettingsPortal(const TEnvChanges& DisplayEnv, TPaletteKind Kind = TPaletteKind::Light);
  ~TSettingsPortal();
  TSettingsPortal(const TSettingsPortal&) = delete;
  TSettingsPortal& operator=(const TSettingsPortal&) = delete;

  // For a program to find the portal: its session bus.
  TEnvChanges Environment() const;
  // The desktop's settings changed to ask for Kind, as its settings panel
  // sets them (color-scheme, high-contrast); returns once the portal says so.
  void Ask(TPaletteKind Kind);
  // What the portal answers, in gdbus's words, for failure messages.
  std::string Answer();

private:
  void Set(const char* Schema, const char* Key, const char* Value);
  TEnvChanges Own() const;

  TTempDir Temp;
  TEnvChanges DisplayEnv;
  std::string Address;
  std::unique_ptr<TProcess> Bus, Portal;
};
