#pragma once
// 32-bit pixels (0xAARRGGBB) held in memory, and the rectangles drawn on them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct TPixelRect {
  int X = 0, Y = 0, W = 0, H = 0;

  bool Empty() const { return W <= 0 || H <= 0; }
  bool Contains(int PX, int PY) const { return PX >= X && PY >= Y && PX < X + W && PY < Y + H; }
  TPixelRect Intersect(const TPixelRect& R) const {
    const int L = std::max(X, R.X), T = std::max(Y, R.Y);
    const int Rt = std::min(X + W, R.X + R.W), B = std::min(Y + H, R.Y + R.H);
    return Rt > L && B > T ? TPixelRect{L, T, Rt - L, B - T} : TPixelRect{};
  }
  // The smallest rectangle holding both.
  TPixelRect Unite(const TPixelRect& R) const {
    if (R.Empty()) return *this;
    if (Empty()) return R;
    const int L = std::min(X, R.X), T = std::min(Y, R.Y);
    return {L, T, std::max(X + W, R.X + R.W) - L, std::max(Y + H, R.Y + R.H) - T};
  }
};

class TPixelImage {
public:
  TPixelImage() = default;
  TPixelImage(int Width, int Height, std::uint32_t Fill)
      : W(Width), H(Height), Bits(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), Fill) {}

  int Width() const { return W; }
  int Height() const { return H; }
  TPixelRect Bounds() const { return {0, 0, W, H}; }
  std::uint32_t* Row(int Y) { return Bits.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(W); }
  const std::uint32_t* Row(int Y) const {
    return Bits.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(W);
  }
  std::uint32_t& At(int X, int Y) { return Row(Y)[X]; }

  void Fill(const TPixelRect& R, std::uint32_t Rgb) {
    const TPixelRect C = R.Intersect(Bounds());
    for (int Y = C.Y; Y < C.Y + C.H; ++Y) std::fill_n(Row(Y) + C.X, C.W, Rgb);
  }
  // Copies From's pixels at Area into this image at the same place.
  void CopyFrom(const TPixelImage& From, const TPixelRect& Area) {
    const TPixelRect C = Area.Intersect(Bounds()).Intersect(From.Bounds());
    for (int Y = C.Y; Y < C.Y + C.H; ++Y) std::copy_n(From.Row(Y) + C.X, C.W, Row(Y) + C.X);
  }

private:
  int W = 0, H = 0;
  std::vector<std::uint32_t> Bits;
};
