/*
 * Asks the kernel for the running program's path, falling back on the name it was started by.
 */
#include <unistd.h>

#include <cerrno>

#include "WindowSystem.h"

std::string ExecutablePath() {
  char Path[4096];
  ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
  if (N > 0) return std::string(Path, static_cast<std::size_t>(N));
  return program_invocation_name ? program_invocation_name : "";
}
