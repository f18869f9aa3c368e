#pragma once
// A private desktop session bus for one test, and on it, when asked for, the
// accessibility bus as a desktop starts it (at-spi-bus-launcher), with its
// registry. Everything started here is stopped by its id when the object goes.

#include <memory>
#include <optional>
#include <string>

#include "ScreenSession.h"

class TAccessibilityBus {
public:
  // Just the session bus; Launch adds the accessibility bus.
  explicit TAccessibilityBus(const TScreen& OnScreen);
  ~TAccessibilityBus();
  TAccessibilityBus(const TAccessibilityBus&) = delete;
  TAccessibilityBus& operator=(const TAccessibilityBus&) = delete;

  // Starts the launcher with org.a11y.Status.IsEnabled as given, and waits for
  // it to own org.a11y.Bus.
  void Launch(bool Enabled);
  void SetEnabled(bool Enabled);
  // Whether the registry on the accessibility bus at Address lists an
  // application of that name, asked afresh (starting the registry if need be).
  bool RegistryLists(const std::string& Address, const std::string& Name);
  // The registry's process on the accessibility bus, when it runs.
  std::optional<pid_t> RegistryProcess();
  // Ends the accessibility bus with its launcher and registry, as a crash would.
  void KillAccessibilityBus();

  const std::string& SessionAddress() const { return Address; }
  // The accessibility bus's address, as the launcher gives it.
  std::string AccessibilityAddress();
  // What a program on this session is started with.
  TEnvChanges Environment() const;
  // Whether org.a11y.Bus has an owner now, asked without starting it.
  bool AccessibilityBusOwned();
  // Whether the session bus could start org.a11y.Bus if asked.
  bool AccessibilityBusActivatable();

private:
  TTempDir Temp;
  std::string Display, Address;
  std::unique_ptr<TProcess> Session, Launcher;
  std::optional<pid_t> Registry;
};
