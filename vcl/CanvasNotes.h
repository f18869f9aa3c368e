#pragma once
// What a form's drawing shows, in words, for a reader who cannot see it: what
// the drawer said it drew, kept part by part with the pixels it drew, until
// repaints have erased them. Kept whether or not anyone listens: a reader
// that comes later finds the drawing described.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Graphics.h"

class TCanvasNotes {
public:
  // A pixel of that colour landed on the surface.
  void Drawn(int X, int Y, TColor Color);
  // The pixels drawn since the last note are Whole, made of Parts by colour
  // (no parts: one part, named Whole). Drawn again, the same drawing is whole
  // again, not a second one.
  void Describe(std::string_view Whole, const std::vector<TCanvas::TPart>& Parts = {});
  // The window system repainted this rectangle: what was drawn there is gone.
  void Erased(int X, int Y, int Width, int Height);
  void Clear();

  // Each drawing still shown: its words while whole, else what remains of
  // it, part by part; empty when nothing is.
  std::string Text() const;

private:
  struct TPixel {
    std::uint64_t At;
    TColor Color;
  };
  struct TPartNote {
    std::string Name;
    std::vector<std::uint64_t> Pixels;  // sorted, unique; empty once gone
    bool Partly = false;
  };
  struct TNote {
    std::string Whole;
    std::vector<TPartNote> Parts;
  };
  std::vector<TPixel> Pending;
  std::vector<TNote> Notes;
};
