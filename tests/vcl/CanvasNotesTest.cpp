// The words for a drawing as repaints erase it: what remains, part by part,
// whole or in part, and never a part that is gone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanvasNotes.h"

namespace {

struct TRect {
  int X, Y, W, H;
};

constexpr const char* Whole = "A red line above a green one, and a dot.";

// Three parts on rows of their own: a red line on row 0 and a green one on
// row 5, ten pixels each, and a black dot at (0, 8).
void Draw(TCanvasNotes& N) {
  for (int X = 0; X < 10; ++X) {
    N.Drawn(X, 0, clRed);
    N.Drawn(X, 5, clGreen);
  }
  N.Drawn(0, 8, clBlack);
  N.Describe(Whole, {{clRed, "the red line"}, {clGreen, "the green line"}, {clBlack, "the dot"}});
}

}  // namespace

TEST(CanvasNotes, TheWordsSayWhatRemainsPartByPart) {
  const struct {
    std::vector<TRect> Erased;
    std::string Words;
  } Cases[] = {
      {{}, Whole},
      {{{0, 9, 10, 1}}, Whole},  // beside it all
      {{{0, 0, 5, 1}}, "part of the red line, the green line and the dot"},
      {{{0, 5, 10, 1}}, "the red line and the dot"},
      {{{0, 0, 5, 1}, {0, 5, 10, 1}, {0, 8, 1, 1}}, "part of the red line"},
      {{{0, 0, 10, 1}, {0, 5, 3, 1}}, "part of the green line and the dot"},
      {{{0, 0, 10, 6}}, "the dot"},
      {{{0, 0, 3, 9}}, "part of the red line and part of the green line"},
      {{{0, 0, 10, 10}}, ""},
  };
  for (const auto& C : Cases) {
    TCanvasNotes N;
    Draw(N);
    std::string Rects;
    for (const TRect& R : C.Erased) {
      N.Erased(R.X, R.Y, R.W, R.H);
      Rects += " " + std::to_string(R.X) + "," + std::to_string(R.Y) + " " + std::to_string(R.W) + "x" +
               std::to_string(R.H);
    }
    EXPECT_EQ(N.Text(), C.Words) << "erased:" << Rects;
  }
}

// Drawn again, the same drawing is whole once more, the part that had gone
// with it; another drawing is said after it.
TEST(CanvasNotes, ADrawingDrawnAgainIsWholeAgain) {
  TCanvasNotes N;
  Draw(N);
  N.Erased(0, 0, 10, 6);
  ASSERT_EQ(N.Text(), "the dot");
  Draw(N);
  EXPECT_EQ(N.Text(), Whole);
  N.Drawn(50, 50, clRed);
  N.Describe("a point");
  EXPECT_EQ(N.Text(), std::string(Whole) + "; a point");
  N.Erased(50, 50, 1, 1);
  EXPECT_EQ(N.Text(), Whole);
}

// A pixel written twice shows the later colour, and belongs to that part
// alone; pixels of no part's colour are no part.
TEST(CanvasNotes, APixelBelongsToTheColourItShows) {
  TCanvasNotes N;
  N.Drawn(0, 0, clRed);
  N.Drawn(1, 0, clRed);
  N.Drawn(1, 0, clGreen);
  N.Drawn(2, 0, clWhite);
  N.Describe("Two dots.", {{clRed, "the red dot"}, {clGreen, "the green dot"}});
  N.Erased(0, 0, 1, 1);
  EXPECT_EQ(N.Text(), "the green dot");
  N.Erased(1, 0, 1, 1);
  EXPECT_EQ(N.Text(), "");
}
