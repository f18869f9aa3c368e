#pragma once
// The program on the desktop's accessibility bus (AT-SPI2), for screen
// readers, shared by the Linux backends. Started when a backend connects, it
// watches whether a reader wants the program and only then loads sd-bus,
// connects and registers; it answers through the backend's loop and never
// makes the window wait on the bus. Without a bus, or with one that dies or
// never answers, the program goes on as before and says nothing.
//
// NO_AT_BRIDGE=1 turns it off; AT_SPI_BUS_ADDRESS names the accessibility bus
// to use at once, without asking the session bus.

#include <cstdint>
#include <memory>
#include <string>

class TSessionBus;

// A key as the window system gave it, in X's terms on every backend.
struct TReaderKey {
  bool Pressed = true;
  std::uint32_t Symbol = 0;     // the keysym
  std::uint32_t Code = 0;       // the hardware key code
  std::uint32_t Modifiers = 0;  // the modifier mask
  std::uint32_t Time = 0;       // the window system's time stamp, in milliseconds
  std::string Text;             // what it types, or the keysym's name
  bool IsText = false;
};

// The bridge, for as long as its owner, the backend's window system, keeps it.
class TScreenReaders {
public:
  virtual ~TScreenReaders() = default;

  // Offers a key to the reader before the window sees it, as a reader that
  // listens for its own commands expects; true when a listener consumed it,
  // and the window must then not see it. False at once while no reader is
  // on. The registry has KeyDeadlineMs to answer: one that misses it costs
  // that wait once, and later keys go on without waiting until it answers
  // again. Once the registry has gone, the next key is still offered to it,
  // so that the bus starts a new one, which the program then registers with.
  virtual bool OfferKey(const TReaderKey& Key) = 0;
};

constexpr int KeyDeadlineMs = 200;

// Whether a reader wants the program is asked on SessionBus, which outlives
// the bridge.
std::unique_ptr<TScreenReaders> StartScreenReaders(TSessionBus& SessionBus);
