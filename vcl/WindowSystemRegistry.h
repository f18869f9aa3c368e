#pragma once
// The window systems a build can serve, and the one place that chooses among
// them at run time.

#include <memory>
#include <string>

class TWindowSystem;

struct TWindowSystemEntry {
  const char* Name;  // as VCL_WINDOW_SYSTEM names it
  // Lower comes first when nothing is forced; a negative one is used only when forced.
  int Preference;
  // Whether this session offers the system at all, asked without connecting
  // (an environment variable, say); a forced system is tried regardless.
  bool (*Offered)();
  // Connects; throws Exception with the system's reason. Title heads the one
  // line printed should the connection be lost later.
  std::unique_ptr<TWindowSystem> (*Open)(const std::string& Title);
};

// Each backend registers itself with one line beside its definition.
struct TRegisteredWindowSystem {
  explicit TRegisteredWindowSystem(const TWindowSystemEntry& Entry);
};

// VCL_WINDOW_SYSTEM=name forces one; else the offered one of lowest
// preference that opens; the last failure's reason when none does.
std::unique_ptr<TWindowSystem> OpenWindowSystem(const std::string& Title);
