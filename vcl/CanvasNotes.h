#pragma once
// What a form's drawing shows, in words, for a reader who cannot see it: what
// the drawer said it drew, kept with the pixels it drew, until repaints have
// erased them. The pixels are kept only while someone listens.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TCanvasNotes {
public:
  // A pixel landed on the surface.
  void Drawn(int X, int Y);
  // The pixels drawn since the last note are What.
  void Describe(std::string_view What);
  // The window system repainted this rectangle: what was drawn there is gone.
  void Erased(int X, int Y, int Width, int Height);
  void Clear();

  // Each drawing still shown, whole or in part; empty when nothing is.
  std::string Text() const;

private:
  struct TNote {
    std::string What;
    std::vector<std::uint64_t> Pixels;  // sorted, unique
    bool Partly = false;
  };
  std::vector<std::uint64_t> Pending;
  std::vector<TNote> Notes;
};
