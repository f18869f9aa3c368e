#pragma once
// What a Linux backend's loop waits on besides its own connection to the
// window system: other connections (the accessibility bus, say), each with a
// descriptor to watch and perhaps a deadline. The backend waits for all of
// them together, so none of them ever blocks the window.

#include <cstdint>

class TEventSource {
public:
  virtual ~TEventSource() = default;

  struct TWant {
    int Fd = -1;       // none when negative
    short Events = 0;  // as poll() takes them
    // On CLOCK_MONOTONIC, in microseconds; none when UINT64_MAX.
    std::uint64_t Deadline = UINT64_MAX;
  };
  // Asked before every wait.
  virtual TWant Wanted() = 0;
  // After a wait in which the descriptor was ready or the deadline passed.
  virtual void Dispatch() = 0;
};

// A source is waited on from when it is added until it is removed; either may
// happen inside a Dispatch.
void AddEventSource(TEventSource& Source);
void RemoveEventSource(TEventSource& Source);

// Waits until Fd is readable, or until a source had something to do and did
// it; true when Fd is readable. A signal ends the wait too. A backend's
// HandleMessage returns after a wait that brought only a source's work, so
// that what that work changed (a modal form closed, say) is seen at once.
bool WaitForInput(int Fd);

// Now, on the clock deadlines are on.
std::uint64_t MonotonicMicroseconds();

// The longest a backend waits for its window system from its start till its
// first window shows: a server that does not answer ends the program, not hangs it.
constexpr int ConnectDeadlineSeconds = 10;
