#include "WindowSystemRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Classes.h"
#include "Quote.h"
#include "WindowSystem.h"

namespace {

// Filled by static registrations before main; a function's static, so that
// it exists whichever registration comes first.
std::vector<TWindowSystemEntry>& Entries() {
  static std::vector<TWindowSystemEntry> List;
  return List;
}

}  // namespace

TRegisteredWindowSystem::TRegisteredWindowSystem(const TWindowSystemEntry& Entry) {
  auto& List = Entries();
  List.insert(std::upper_bound(List.begin(), List.end(), Entry,
                               [](const TWindowSystemEntry& A, const TWindowSystemEntry& B) {
                                 return A.Preference < B.Preference;
                               }),
              Entry);
}

std::unique_ptr<TWindowSystem> OpenWindowSystem(const std::string& Title) {
  const auto& List = Entries();
  if (const char* Forced = std::getenv("VCL_WINDOW_SYSTEM"); Forced && *Forced) {
    for (const TWindowSystemEntry& E : List)
      if (std::string(E.Name) == Forced) return E.Open(Title);
    std::string Known;
    for (const TWindowSystemEntry& E : List)
      if (E.Preference >= 0) Known += (Known.empty() ? "" : ", ") + std::string(E.Name);
    throw Exception("VCL_WINDOW_SYSTEM names " + QuoteOutside(Forced) + ", which this build does not serve (it serves " +
                    Known + ")");
  }
  // Every offered system's reason, in the order tried: a session that names a
  // compositor which does not answer is told so, not only why X failed after it.
  std::string Failure;
  for (const TWindowSystemEntry& E : List) {
    if (E.Preference < 0 || !E.Offered()) continue;
    try {
      return E.Open(Title);
    } catch (const Exception& Failed) {
      Failure += (Failure.empty() ? "" : "; ") + std::string(Failed.what());
    }
  }
  throw Exception(Failure.empty() ? "no window system is available" : Failure);
}
