// Every form is fitted to its window's density through one path: when its
// window is made and whenever the window reports another, from the stored
// values, with the client area painted afresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "Application.h"
#include "ErrorBox.h"
#include "FontPixels.h"
#include "HeadlessSession.h"
#include "PlotFigure.h"
#include "RecordingCanvas.h"
#include "Scaling.h"

namespace {

// The probe's stored layout: a -11 font at 96 dpi, text 13 high, OK at 8,8 75x25.
struct TExpected {
  int FontHeight, TextHeight, Left, Top, Width, Height;
};

TExpected At(int Ppi) {
  TFont Font;
  Font.Height = ScaleFontHeight(-11, Ppi, 96);
  const int Text = Ppi == 96 ? 13 : THeadlessWindowSystem::Ascent(Font) + THeadlessWindowSystem::Descent(Font);
  auto S = [Text](int V) { return ScaleByTextHeight(V, Text, 13); };
  return {Font.Height, Text, S(8), S(8), S(75), S(25)};
}

TExpected Has(const TProbeMain& F) {
  return {F.Font().Height, F.TextHeight, F.OK->Left, F.OK->Top, F.OK->Width, F.OK->Height};
}

bool operator==(const TExpected& A, const TExpected& B) {
  return A.FontHeight == B.FontHeight && A.TextHeight == B.TextHeight && A.Left == B.Left && A.Top == B.Top &&
         A.Width == B.Width && A.Height == B.Height;
}

std::ostream& operator<<(std::ostream& O, const TExpected& E) {
  return O << "font " << E.FontHeight << ", text " << E.TextHeight << ", OK " << E.Left << "," << E.Top << " "
           << E.Width << "x" << E.Height;
}

void Drain(THeadlessWindowSystem& S) {
  while (S.Pending()) Application.HandleMessage();
}

}  // namespace

// Back and forth, fractional ones among them, and back at the stored density
// exactly the stored layout; the outer size never changes.
TEST(Density, EachChangeFitsTheFormFromTheStoredValuesAndErasesTheClientArea) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  THeadlessForm& W = *S.WindowOf(F);
  for (int Ppi : {192, 120, 252, 144, 96, 240, 96}) {
    SCOPED_TRACE(Ppi);
    F.Canvas.Pixels(150, 150) = clRed;
    W.SetPixelsPerInch(Ppi);
    EXPECT_EQ(Has(F), At(Ppi));
    EXPECT_EQ(F.PixelsPerInch, Ppi);
    EXPECT_EQ(std::make_pair(F.Width, F.Height), std::make_pair(300, 200));
    EXPECT_EQ(std::make_pair(W.ClientWidth(), W.ClientHeight()), std::make_pair(300, 200));
    EXPECT_EQ(W.GetPixel(150, 150), F.Color) << "the client area is painted afresh";
  }
}

// A density no screen has counts as the nearest one a form can be fitted to.
TEST(Density, BeyondTheBoundsCountsAsTheBound) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  THeadlessForm& W = *S.WindowOf(F);
  for (auto [Reported, Fitted] : {std::pair{100000, MaxPixelsPerInch}, {0, MinPixelsPerInch}, {-96, MinPixelsPerInch}}) {
    W.SetPixelsPerInch(Reported);
    EXPECT_EQ(F.PixelsPerInch, Fitted) << Reported;
    EXPECT_EQ(Has(F), At(Fitted)) << Reported;
  }
}

// The box is made at its screen's density, fitted like the main form there,
// and fitted again when its own window's density changes while it is up.
TEST(Density, TheErrorBoxIsFittedLikeTheMainForm) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  int Width96 = 0, Height96 = 0;
  for (int Ppi : {96, 192, 144}) {
    SCOPED_TRACE(Ppi);
    S.SetNewWindowPixelsPerInch(Ppi);
    S.WindowOf(F)->SetPixelsPerInch(Ppi);
    bool Seen = false;
    S.Post([&] {
      Seen = true;
      auto* Box = dynamic_cast<TErrorBox*>(S.ShownForm(Application.Title));
      ASSERT_NE(Box, nullptr);
      auto Check = [&](const TErrorBox& E, int AtPpi) {
        EXPECT_EQ(E.Font().Height, At(AtPpi).FontHeight);
        EXPECT_EQ(E.TextHeight, At(AtPpi).TextHeight);
        EXPECT_EQ(E.LineHeight(), At(AtPpi).TextHeight);
        EXPECT_GE(E.OK().Height, At(AtPpi).Height);
        EXPECT_GE(E.OK().Width, At(AtPpi).Width);
        EXPECT_EQ(E.OK().Top + E.OK().Height, E.Height - ScaleByTextHeight(TErrorBox::Margin, E.TextHeight, 13));
        THeadlessForm& BoxWindow = *S.WindowOf(E);
        EXPECT_EQ(std::make_pair(BoxWindow.ClientWidth(), BoxWindow.ClientHeight()), std::make_pair(E.Width, E.Height));
      };
      Check(*Box, Ppi);
      if (Ppi == 96) {
        Width96 = Box->Width;
        Height96 = Box->Height;
      } else {
        EXPECT_GT(Box->Width, Width96);
        EXPECT_GT(Box->Height, Height96);
      }
      S.WindowOf(*Box)->SetPixelsPerInch(96);
      Check(*Box, 96);
      EXPECT_EQ(std::make_pair(Box->Width, Box->Height), std::make_pair(Width96, Height96));
      Application.DispatchInput(*Box, {TInputKind::KeyDown, 0, 0, TKey::Escape});
    });
    Application.ShowException(Exception("Error creating window device context"));
    EXPECT_TRUE(Seen);
  }
  Drain(S);
}

// A positive height is the cell's, as the density rule measures text: the
// character sized from it leaves text no taller than asked, and no font
// vanishes; a negative one is the character's own.
TEST(FontHeight, ACellHeightGivesTextThatFitsItAndACharacterHeightIsTaken) {
  for (int Height = 1; Height <= 400; ++Height) {
    TFont Cell, Character;
    Cell.Height = Height;
    Character.Height = -Height;
    EXPECT_LE(THeadlessWindowSystem::Ascent(Cell) + THeadlessWindowSystem::Descent(Cell), Height) << Height;
    EXPECT_GE(FontPixels(Cell), 1) << Height;
    EXPECT_EQ(FontPixels(Character), Height);
  }
}

// The drawn button's lines are whole pixels by the rule's ratio, and the
// figure is the same pixels at every density, one pixel a write.
TEST(Density, BevelAndFocusRectangleGrowByTheRuleAndTheFigureStaysOnePixelAWrite) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  THeadlessForm& W = *S.WindowOf(F);
  S.PostInput(F, {TInputKind::FocusGained});
  Drain(S);
  ASSERT_TRUE(F.OK->Focused());
  TRecordingCanvas Recorded;
  PlotFigure(Recorded);
  std::map<std::pair<int, int>, TColor> Figure;
  for (const TPixelWrite& P : Recorded.Writes()) Figure[{P.X, P.Y}] = P.Color;
  F.OnOK = [&F] { PlotFigure(F.Canvas); };

  const struct {
    int Ppi, Line;
  } Cases[] = {{96, 1}, {144, 2}, {192, 2}, {288, 3}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Ppi);
    W.SetPixelsPerInch(Case.Ppi);
    const TButton& B = *F.OK;
    const int L = Case.Line, Mid = B.Left + B.Width / 2, Bottom = B.Top + B.Height - 1;
    // Raised: the outer light line on top, the dark line and the shadow under it at the bottom.
    for (int I = 0; I < L; ++I) {
      EXPECT_EQ(W.GetPixel(Mid, B.Top + I), clBtnHighlight) << I;
      EXPECT_EQ(W.GetPixel(Mid, Bottom - I), cl3DDkShadow) << I;
      EXPECT_EQ(W.GetPixel(Mid, Bottom - L - I), clBtnShadow) << I;
    }
    EXPECT_EQ(W.GetPixel(Mid, B.Top + L), clBtnFace);
    EXPECT_EQ(W.GetPixel(Mid, Bottom - 2 * L), clBtnFace);
    // The focus rectangle's first square, L by L at 4 L in, then a gap of L and the next square.
    const int FX = B.Left + 4 * L, FY = B.Top + 4 * L;
    for (int Y = 0; Y < L; ++Y)
      for (int X = 0; X < 3 * L; ++X)
        EXPECT_EQ(W.GetPixel(FX + X, FY + Y), X < L || X >= 2 * L ? clWindowText : clBtnFace) << X << "," << Y;
    EXPECT_EQ(W.GetPixel(FX, FY - 1), clBtnFace);

    F.OK->Click();
    int Differ = 0;
    for (int Y = 0; Y < W.ClientHeight(); ++Y)
      for (int X = 0; X < W.ClientWidth(); ++X) {
        const bool OnButton = std::any_of(F.Controls().begin(), F.Controls().end(), [&](const TControl* C) {
          return X >= C->Left && Y >= C->Top && X < C->Left + C->Width && Y < C->Top + C->Height;
        });
        if (OnButton) continue;
        const auto Written = Figure.find({X, Y});
        Differ += W.GetPixel(X, Y) != (Written == Figure.end() ? F.Color : Written->second);
      }
    EXPECT_EQ(Differ, 0);
  }
}
