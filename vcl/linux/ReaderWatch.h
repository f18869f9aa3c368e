#pragma once
// Whether a screen reader wants the program: asked of the session bus with a
// few messages made by hand, so that a session without a reader loads no
// D-Bus library, and without ever starting the accessibility bus. The answer
// is watched for as long as the program runs, so that a reader started later
// finds it.

#include <cstdint>
#include <functional>
#include <string>

#include "SessionBus.h"

// Whether Address may be handed to the D-Bus library as the accessibility
// bus: local sockets only, since other kinds may start a program or reach
// another machine. A refusal is said in one line on standard error, the
// address quoted and cut short, and each address only once a run.
bool AccessibilityAddressAllowed(const std::string& Address);

class TReaderWatch : public TBusListener {
public:
  // Wanted(Address) when the accessibility bus at Address is to be used;
  // Wanted("") when it no longer is. Bus outlives the watch.
  TReaderWatch(TSessionBus& Bus, std::function<void(const std::string& Address)> Wanted);

  // Asks on the session bus; false, and nothing done, where
  // there is no session bus to ask.
  bool Start();

  void Handle(const Wire::TMessage& M) override;

private:
  void AskStatus();
  void SetEnabled(bool Enabled);

  std::function<void(const std::string&)> OnWanted;
  std::uint32_t OwnerQuery = 0, StatusQuery = 0, AddressQuery = 0;
  bool StatusStale = false;  // changed while StatusQuery was out
  std::string Owner;         // the unique name owning the status, when known
  bool Enabled = false;      // what the status says
  bool Using = false;        // told Wanted with an address
  std::string Refused;       // the owner whose address was refused: not asked again
};
