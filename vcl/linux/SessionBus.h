#pragma once
// The session bus, spoken to by hand (Wire.h) so that asking it a few
// questions loads no D-Bus library: one connection, owned by the backend's
// window system and handed to the watchers it starts, served by the
// backend's loop (EventSources.h). It opens for the first listener and
// closes when the last one goes, or when the bus sends what no bus would,
// goes away, or stops reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EventSources.h"
#include "Wire.h"

// The bus's own name, which its signals come from.
constexpr const char* BusDaemonName = "org.freedesktop.DBus";

class TSessionBus;

// Where M is the bus's own NameOwnerChanged about Name (as WatchOwner asks
// for), Name's new owner, empty when it went; nullopt for any other message.
std::optional<std::string> NewOwnerOf(const Wire::TMessage& M, std::string_view Name);

// One who hears the session bus, from Listen until it is destroyed.
class TBusListener {
public:
  virtual ~TBusListener();
  TBusListener(const TBusListener&) = delete;
  TBusListener& operator=(const TBusListener&) = delete;

  // Every message the bus sends, replies and signals alike: each listener
  // picks its own. A std::runtime_error (a body not as its signature says)
  // closes the connection.
  virtual void Handle(const Wire::TMessage& M) = 0;

protected:
  // Bus outlives the listener.
  explicit TBusListener(TSessionBus& SessionBus) : Bus(SessionBus) {}
  // As TSessionBus::Listen.
  bool Listen();
  bool Listening() const { return FListening; }

  TSessionBus& Bus;

private:
  bool FListening = false;
};

class TSessionBus : public TEventSource {
public:
  TSessionBus() = default;
  // Its owner outlives every listener.
  ~TSessionBus() override;
  TSessionBus(const TSessionBus&) = delete;
  TSessionBus& operator=(const TSessionBus&) = delete;

  // Connects where not connected yet, sending the start of the conversation
  // at once, and adds Listener; false, and nothing done, where there is no
  // session bus to reach.
  bool Listen(TBusListener& Listener);
  // Removes Listener; the last one gone, the connection closes.
  void Forget(TBusListener& Listener);

  // A method call with string arguments (Wire::Call); its serial, which the
  // reply names, or 0 where the connection is closed. Sent as soon as the
  // socket takes it.
  std::uint32_t Call(std::string_view Destination, std::string_view Path, std::string_view Interface,
                     std::string_view Member, const std::vector<std::string>& Arguments, bool NoAutoStart,
                     bool AsOneArray = false);

  // A call to the bus itself (AddMatch, GetNameOwner), as Call makes it.
  std::uint32_t CallBus(std::string_view Member, const std::vector<std::string>& Arguments);
  // The bus's NameOwnerChanged signals about Name come to the listeners.
  void WatchOwner(std::string_view Name);

  TWant Wanted() override;
  // Sends what waits and reads what came, without waiting for either.
  void Dispatch() override;

private:
  void Send(std::string Message);
  void Flush();
  void Read();
  void Close();

  std::vector<TBusListener*> Listeners;
  int Fd = -1;
  bool Authenticated = false;
  std::string In, Out;
  std::uint32_t Serial = 0;
};
