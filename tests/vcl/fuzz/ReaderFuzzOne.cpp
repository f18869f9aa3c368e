// The session-bus reader's fuzz target: what the session bus says to the
// program, its first line included, handed to the reader in the chunks the
// input's first two bytes cut it into, as a socket may.

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "FuzzOne.h"
#include "ReaderWatch.h"
#include "SessionBus.h"

namespace {

// A socket to be the session bus on, listened to for the whole run: in the
// abstract namespace, so that nothing is left behind.
int Listener() {
  static const int Fd = [] {
    const std::string Name = "reader-fuzz-" + std::to_string(getpid());
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path + 1, Name.data(), Name.size());
    const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Name.size());
    const int S = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (S < 0 || bind(S, reinterpret_cast<sockaddr*>(&Address), Length) < 0 || listen(S, 4) < 0) return -1;
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:abstract=" + Name).c_str(), 1);
    return S;
  }();
  return Fd;
}

// Whatever the reader asked: read and passed over, so that it never waits to send.
void Drain(int Peer) {
  char Buffer[4096];
  while (recv(Peer, Buffer, sizeof Buffer, MSG_DONTWAIT) > 0) {
  }
}

}  // namespace

std::string FuzzOne(std::string_view Input) {
  if (Input.size() < 2 || Listener() < 0) return Listener() < 0 ? "no socket to listen on" : "";
  // A small generator, seeded by the input, cuts the rest into 1 to 512 bytes.
  unsigned Cuts = static_cast<unsigned char>(Input[0]) | static_cast<unsigned char>(Input[1]) << 8;
  Input.remove_prefix(2);
  std::string Fault;
  TSessionBus Bus;
  TReaderWatch Watch(Bus, [&](const std::string& Address) {
    if (!Address.empty() && !Wire::LocalAddress(Address)) Fault = "handed on the address " + Address;
  });
  if (!Watch.Start()) return "the reader did not connect";
  const int Peer = accept4(Listener(), nullptr, nullptr, SOCK_CLOEXEC);
  if (Peer < 0) return "the reader's connection was not taken";
  while (!Input.empty()) {
    Cuts = Cuts * 1103515245u + 12345u;
    const std::size_t Length = std::min<std::size_t>(Input.size(), 1 + (Cuts >> 16) % 512);
    if (send(Peer, Input.data(), Length, MSG_NOSIGNAL) < 0) break;
    Input.remove_prefix(Length);
    Drain(Peer);
    Bus.Dispatch();
  }
  // What a turn left in the socket is read in the turns after it.
  for (int Turn = 0; Turn < 4; ++Turn) Bus.Dispatch();
  close(Peer);
  return Fault;
}
