#include "CanvasNotes.h"

#include <algorithm>

namespace {

std::uint64_t Pack(int X, int Y) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(Y)) << 32) | static_cast<std::uint32_t>(X);
}

int XOf(std::uint64_t P) { return static_cast<int>(static_cast<std::uint32_t>(P)); }
int YOf(std::uint64_t P) { return static_cast<int>(static_cast<std::uint32_t>(P >> 32)); }

}  // namespace

void TCanvasNotes::Drawn(int X, int Y) { Pending.push_back(Pack(X, Y)); }

void TCanvasNotes::Describe(std::string_view What) {
  std::sort(Pending.begin(), Pending.end());
  Pending.erase(std::unique(Pending.begin(), Pending.end()), Pending.end());
  // Drawn again: the same drawing, whole once more, not a second one.
  auto Same = std::find_if(Notes.begin(), Notes.end(), [&](const TNote& N) { return N.What == What; });
  if (Same != Notes.end()) {
    std::vector<std::uint64_t> Union;
    std::set_union(Same->Pixels.begin(), Same->Pixels.end(), Pending.begin(), Pending.end(), std::back_inserter(Union));
    Same->Pixels = std::move(Union);
    Same->Partly = false;
  } else if (!Pending.empty()) {
    Notes.push_back({std::string(What), std::move(Pending), false});
  }
  Pending.clear();
}

void TCanvasNotes::Erased(int X, int Y, int Width, int Height) {
  auto Inside = [&](std::uint64_t P) {
    const int PX = XOf(P), PY = YOf(P);
    return PX >= X && PY >= Y && PX < X + Width && PY < Y + Height;
  };
  std::erase_if(Pending, Inside);
  for (TNote& N : Notes) {
    const std::size_t Before = N.Pixels.size();
    std::erase_if(N.Pixels, Inside);
    if (N.Pixels.size() != Before) N.Partly = true;
  }
  std::erase_if(Notes, [](const TNote& N) { return N.Pixels.empty(); });
}

void TCanvasNotes::Clear() {
  Pending.clear();
  Notes.clear();
}

std::string TCanvasNotes::Text() const {
  std::string Out;
  for (const TNote& N : Notes) {
    if (!Out.empty()) Out += "; ";
    Out += N.Partly ? "part of " + N.What : N.What;
  }
  return Out;
}
