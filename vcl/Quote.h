#pragma once
// Outside text made safe for one line of a message.

#include <cstddef>
#include <string>
#include <string_view>

// Text for a message, in single quotes as a description writes a string: a
// quote doubled, a control character as #N outside the quotes ('a'#13'b'), so
// that whatever a file holds, the message stays on one printable line. The
// C1 controls (U+0080 to U+009F) go as #N too: a terminal obeys them as well.
std::string Quote(std::string_view Text);
// What a peer, a server or the environment said, for a line of ours: quoted
// as above and cut to its first MaxOutsideText bytes (at a character's
// start), with how much was left out, so that no one can fill the terminal.
constexpr std::size_t MaxOutsideText = 200;
std::string QuoteOutside(std::string_view Text);
