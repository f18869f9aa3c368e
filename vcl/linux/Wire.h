#pragma once
// Just enough of the D-Bus wire format to ask the session bus a few
// questions by hand: method calls with string arguments out, and the replies
// and signals read back with the few types they carry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Wire {

enum : std::uint8_t { MethodCall = 1, MethodReturn = 2, Error = 3, Signal = 4 };

// A method call whose arguments are all strings. NoAutoStart: the bus must
// not start a service to answer it.
std::string Call(std::uint32_t Serial, std::string_view Destination, std::string_view Path,
                 std::string_view Interface, std::string_view Member, const std::vector<std::string>& Arguments,
                 bool NoAutoStart);

struct TMessage {
  std::uint8_t Type = 0;
  std::uint32_t ReplySerial = 0;
  std::string Path, Interface, Member, Signature;
  bool BigEndian = false;
  std::string Body;
};

// The first whole message at the start of Buffer and its length; nullopt while
// it is incomplete. Throws std::runtime_error on what no bus would send.
std::optional<std::pair<TMessage, std::size_t>> Parse(std::string_view Buffer);

// Reads a message body in order; each Read throws std::runtime_error when the
// body does not hold what is asked for.
class TReader {
public:
  explicit TReader(const TMessage& M) : Data(M.Body), Big(M.BigEndian) {}
  bool Boolean();
  std::uint32_t Uint32();
  std::string String();  // s, o or g
  // a{sv}: each entry's name and, where the value is a boolean or a string,
  // that value; other values are skipped.
  struct TEntry {
    std::string Name;
    std::optional<bool> Boolean;
    std::optional<std::string> String;
  };
  std::vector<TEntry> Dictionary();
  std::vector<std::string> Strings();  // as

private:
  void Align(std::size_t N);
  const char* Take(std::size_t N);
  void SkipValue(std::string_view Signature, std::size_t& At);
  std::string_view Data;
  bool Big;
  std::size_t Pos = 0;
};

}  // namespace Wire
