#pragma once
// Just enough of the D-Bus wire format to ask the session bus a few
// questions by hand: method calls with string arguments out, and the replies
// and signals read back with the few types they carry. Whatever the bus sends
// is bounded before use: lengths, and the nesting of containers (32 arrays,
// 32 structs, 64 in all counting variants), which is walked with a stack of
// its own, so no input deepens the call stack.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Wire {

enum : std::uint8_t { MethodCall = 1, MethodReturn = 2, Error = 3, Signal = 4 };

// A method call whose arguments are all strings, or, AsOneArray, one array
// of them (as). NoAutoStart: the bus must not start a service to answer it.
std::string Call(std::uint32_t Serial, std::string_view Destination, std::string_view Path,
                 std::string_view Interface, std::string_view Member, const std::vector<std::string>& Arguments,
                 bool NoAutoStart, bool AsOneArray = false);

struct TMessage {
  std::uint8_t Type = 0;
  std::uint32_t ReplySerial = 0;
  std::string Path, Interface, Member, Signature;
  std::string Sender;  // set by the bus: its own name or a connection's unique name
  bool BigEndian = false;
  std::string Body;
};

// The first whole message at the start of Buffer and its length; nullopt while
// it is incomplete. Throws std::runtime_error on what no bus would send.
std::optional<std::pair<TMessage, std::size_t>> Parse(std::string_view Buffer);

// Whether Address names only local sockets (unix:path= or unix:abstract=),
// every one of its alternatives: anything else may start a program or reach
// another machine.
bool LocalAddress(std::string_view Address);

// How deep a value stands in containers, variants counted in Total.
struct TNesting {
  int Arrays, Structs, Total;
};

// Reads a message body in order; each Read throws std::runtime_error when the
// body does not hold what is asked for.
class TReader {
public:
  explicit TReader(const TMessage& M) : Data(M.Body), Big(M.BigEndian) {}
  // Data starts at an offset of the message that is a multiple of 8.
  TReader(std::string_view AData, bool BigEndian) : Data(AData), Big(BigEndian) {}
  bool AtEnd() const;
  void Align(std::size_t N);  // passes over padding up to a multiple of N
  std::uint8_t Byte();
  bool Boolean();
  std::uint32_t Uint32();
  std::string String();  // s or o
  std::string Signature();  // g
  // Passes over values of the complete types Types lists, however they
  // nest within the limits. Within is how deep in containers they stand.
  void Skip(std::string_view Types, TNesting Within = {0, 0, 0});
  // v: its value where it is a boolean, a uint32 or a string; a value of any
  // other type is passed over. Within is how deep in containers it stands.
  struct TValue {
    std::optional<bool> Boolean;
    std::optional<std::uint32_t> Number;
    std::optional<std::string> String;
  };
  TValue Variant(TNesting Within = {0, 0, 0});
  // a{sv}: each entry's name and value, read as Variant reads it.
  struct TEntry : TValue {
    std::string Name;
  };
  std::vector<TEntry> Dictionary(TNesting Within = {0, 0, 0});
  // a{sa{sv}}: dictionaries by name.
  struct TGroup {
    std::string Name;
    std::vector<TEntry> Entries;
  };
  std::vector<TGroup> Groups();
  std::vector<std::string> Strings();  // as

private:
  // An array of 8-aligned elements (dictionary entries), each read by Read.
  template <class T, class F>
  std::vector<T> Elements(F Read);
  const char* Take(std::size_t N);
  std::string_view Data;
  bool Big;
  std::size_t Pos = 0;
};

}  // namespace Wire
