#pragma once
// A private X server for a benchmark run.

#include <sys/types.h>

#include <string>
#include <vector>

// Starts Xvfb at 1280x1024x24 on a display number it picks itself, quiet, and
// ended with the caller if the caller dies; Extra goes on its command line.
// Sets DisplayName to ":N" and returns its process id, or -1 when it did not
// start within 10 seconds.
pid_t StartXvfb(const std::vector<std::string>& Extra, std::string& DisplayName);
