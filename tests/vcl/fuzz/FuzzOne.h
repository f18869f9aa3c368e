#pragma once
// One hostile input for a fuzz target: FuzzOne.cpp holds the description
// reader's and the icon parser's, WireFuzzOne.cpp the D-Bus reader's,
// ReaderFuzzOne.cpp the session bus's reader's over a socket, and
// AtspiFuzzOne.cpp the screen readers' bridge's answering of calls.

#include <string>
#include <string_view>

// Reads Input as a description, applied to a scratch form built from the
// registered classes, and as an icon. A refusal is fine when its message names
// a line of the input and stays on one printable line; any other outcome is a
// fault, returned as a sentence (empty when there is none). Crashes and
// sanitizer reports end the process, as they should.
std::string FuzzOne(std::string_view Input);
