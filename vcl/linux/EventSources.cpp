#include "EventSources.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace {

// Never destroyed: the application object, a static of another file, may
// remove its sources after this file's statics are gone.
std::vector<TEventSource*>& Sources() {
  static auto* List = new std::vector<TEventSource*>;
  return *List;
}

}  // namespace

void AddEventSource(TEventSource& Source) {
  auto& List = Sources();
  if (std::find(List.begin(), List.end(), &Source) == List.end()) List.push_back(&Source);
}

void RemoveEventSource(TEventSource& Source) {
  auto& List = Sources();
  List.erase(std::remove(List.begin(), List.end(), &Source), List.end());
}

std::uint64_t MonotonicMicroseconds() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return static_cast<std::uint64_t>(T.tv_sec) * 1000000u + static_cast<std::uint64_t>(T.tv_nsec) / 1000u;
}

bool WaitForInput(int Fd) {
  // A copy: a source's Dispatch may add or remove sources.
  const std::vector<TEventSource*> Now = Sources();
  std::vector<pollfd> Fds{{Fd, POLLIN, 0}};
  std::vector<TEventSource::TWant> Wants;
  std::uint64_t Deadline = UINT64_MAX;
  for (TEventSource* S : Now) {
    Wants.push_back(S->Wanted());
    Fds.push_back({Wants.back().Fd, Wants.back().Events, 0});
    Deadline = std::min(Deadline, Wants.back().Deadline);
  }
  int Timeout = -1;
  if (Deadline != UINT64_MAX) {
    const std::uint64_t T = MonotonicMicroseconds();
    Timeout = Deadline <= T ? 0 : static_cast<int>(std::min<std::uint64_t>((Deadline - T + 999) / 1000, 60000));
  }
  if (poll(Fds.data(), Fds.size(), Timeout) < 0) return false;
  const std::uint64_t After = MonotonicMicroseconds();
  for (std::size_t I = 0; I < Now.size(); ++I) {
    const auto& Registered = Sources();
    // Removed by an earlier source's Dispatch: not to be touched.
    if (std::find(Registered.begin(), Registered.end(), Now[I]) == Registered.end()) continue;
    if (Fds[I + 1].revents || Wants[I].Deadline <= After) {
      Now[I]->Dispatch();
    }
  }
  return Fds[0].revents != 0;
}
