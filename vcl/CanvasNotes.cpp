#include "CanvasNotes.h"

#include <algorithm>

namespace {

std::uint64_t Pack(int X, int Y) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(Y)) << 32) | static_cast<std::uint32_t>(X);
}

int XOf(std::uint64_t P) { return static_cast<int>(static_cast<std::uint32_t>(P)); }
int YOf(std::uint64_t P) { return static_cast<int>(static_cast<std::uint32_t>(P >> 32)); }

// "a", "a and b", "a, b and c".
std::string List(const std::vector<std::string>& Items) {
  std::string Out;
  for (std::size_t I = 0; I < Items.size(); ++I) {
    if (I > 0) Out += I + 1 == Items.size() ? " and " : ", ";
    Out += Items[I];
  }
  return Out;
}

}  // namespace

void TCanvasNotes::Drawn(int X, int Y, TColor Color) { Pending.push_back({Pack(X, Y), Color}); }

void TCanvasNotes::Describe(std::string_view Whole, const std::vector<TCanvas::TPart>& Parts) {
  // A pixel shows the colour written last: latest first, then one per place.
  std::reverse(Pending.begin(), Pending.end());
  std::stable_sort(Pending.begin(), Pending.end(), [](const TPixel& A, const TPixel& B) { return A.At < B.At; });
  Pending.erase(std::unique(Pending.begin(), Pending.end(), [](const TPixel& A, const TPixel& B) { return A.At == B.At; }),
                Pending.end());

  TNote New{std::string(Whole), {}};
  if (Parts.empty()) {
    New.Parts.push_back({New.Whole, {}, false});
    for (const TPixel& P : Pending) New.Parts.back().Pixels.push_back(P.At);
  }
  for (const TCanvas::TPart& Part : Parts) {
    New.Parts.push_back({Part.Name, {}, false});
    for (const TPixel& P : Pending)
      if (P.Color == Part.Color) New.Parts.back().Pixels.push_back(P.At);
  }
  Pending.clear();

  auto Same = std::find_if(Notes.begin(), Notes.end(), [&](const TNote& N) { return N.Whole == Whole; });
  if (Same == Notes.end()) {
    if (std::any_of(New.Parts.begin(), New.Parts.end(), [](const TPartNote& P) { return !P.Pixels.empty(); }))
      Notes.push_back(std::move(New));
    return;
  }
  for (TPartNote& Part : New.Parts) {
    auto Old = std::find_if(Same->Parts.begin(), Same->Parts.end(), [&](const TPartNote& P) { return P.Name == Part.Name; });
    if (Old == Same->Parts.end()) continue;
    std::vector<std::uint64_t> Union;
    std::set_union(Old->Pixels.begin(), Old->Pixels.end(), Part.Pixels.begin(), Part.Pixels.end(),
                   std::back_inserter(Union));
    Part.Pixels = std::move(Union);
  }
  Same->Parts = std::move(New.Parts);
}

void TCanvasNotes::Erased(int X, int Y, int Width, int Height) {
  auto Inside = [&](std::uint64_t P) {
    const int PX = XOf(P), PY = YOf(P);
    return PX >= X && PY >= Y && PX < X + Width && PY < Y + Height;
  };
  std::erase_if(Pending, [&](const TPixel& P) { return Inside(P.At); });
  for (TNote& N : Notes)
    for (TPartNote& Part : N.Parts) {
      const std::size_t Before = Part.Pixels.size();
      std::erase_if(Part.Pixels, Inside);
      if (Part.Pixels.size() != Before) Part.Partly = true;
    }
  std::erase_if(Notes, [](const TNote& N) {
    return std::all_of(N.Parts.begin(), N.Parts.end(), [](const TPartNote& P) { return P.Pixels.empty(); });
  });
}

void TCanvasNotes::Clear() {
  Pending.clear();
  Notes.clear();
}

std::string TCanvasNotes::Text() const {
  std::string Out;
  for (const TNote& N : Notes) {
    if (!Out.empty()) Out += "; ";
    const bool Whole =
        std::all_of(N.Parts.begin(), N.Parts.end(), [](const TPartNote& P) { return !P.Partly && !P.Pixels.empty(); });
    if (Whole) {
      Out += N.Whole;
      continue;
    }
    std::vector<std::string> Remains;
    for (const TPartNote& P : N.Parts)
      if (!P.Pixels.empty()) Remains.push_back(P.Partly ? "part of " + P.Name : P.Name);
    Out += List(Remains);
  }
  return Out;
}
