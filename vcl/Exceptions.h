#pragma once
// The layer's exceptions, which carry the platform's or the reader's words.

#include <stdexcept>

// The message is the platform's or the reader's, as given.
class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A stored description that cannot be read: the message names the fault and its line.
class EReadError : public Exception {
public:
  using Exception::Exception;
};
class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};
