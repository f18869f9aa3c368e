// The desktop's colours: the four palettes' values, and a change of palette
// repainting every window as a repaint does.

#include "Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Application.h"
#include "DesktopPalette.h"
#include "ErrorBox.h"
#include "HeadlessSession.h"
#include "PlotFigure.h"

namespace {

double Linear(std::uint32_t Channel) {
  const double C = Channel / 255.0;
  return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

double Luminance(std::uint32_t Bgr) {
  return 0.2126 * Linear(Bgr & 0xFF) + 0.7152 * Linear((Bgr >> 8) & 0xFF) + 0.0722 * Linear((Bgr >> 16) & 0xFF);
}

// The contrast ratio of two colours by WCAG 2's relative luminance, from 1 to 21.
double ContrastRatio(std::uint32_t Bgr1, std::uint32_t Bgr2) {
  const double A = Luminance(Bgr1), B = Luminance(Bgr2);
  return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05);
}

constexpr TPaletteKind Kinds[] = {TPaletteKind::Light, TPaletteKind::Dark, TPaletteKind::HighContrastLight,
                                  TPaletteKind::HighContrastDark};

// The figure's pixels on a form, the red and green ones, in reading order.
std::vector<std::pair<int, TColor>> FigurePixels(THeadlessForm& W) {
  std::vector<std::pair<int, TColor>> Out;
  for (int Y = 0; Y < W.ClientHeight(); ++Y)
    for (int X = 0; X < W.ClientWidth(); ++X)
      if (const TColor C = W.GetPixel(X, Y); C == clRed || C == clGreen) Out.emplace_back(Y * W.ClientWidth() + X, C);
  return Out;
}

}  // namespace

TEST(Palette, TheDesktopsWishesPickOne) {
  struct TCase {
    bool Dark, Contrast;
    TPaletteKind Kind;
  };
  for (const TCase& C : {TCase{false, false, TPaletteKind::Light}, TCase{true, false, TPaletteKind::Dark},
                         TCase{false, true, TPaletteKind::HighContrastLight},
                         TCase{true, true, TPaletteKind::HighContrastDark}})
    EXPECT_EQ(PaletteFor(C.Dark, C.Contrast), C.Kind) << C.Dark << C.Contrast;
}

TEST(Palette, TheLightOneIsTheFaceOfOld) {
  EXPECT_EQ(CurrentPalette(), TPaletteKind::Light);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
  EXPECT_EQ(ColorToRGB(clWindowText), 0x000000u);
  EXPECT_EQ(ColorToRGB(clBtnShadow), 0xA0A0A0u);
  EXPECT_EQ(ColorToRGB(clBtnHighlight), 0xFFFFFFu);
  EXPECT_EQ(ColorToRGB(cl3DDkShadow), 0x696969u);
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), 0u);
}

TEST(Palette, TextAndFigureStandOutOnEveryFace) {
  for (TPaletteKind Kind : Kinds) {
    const TPalette& P = PaletteOf(Kind);
    SCOPED_TRACE(static_cast<int>(Kind));
    // WCAG's 7:1 for text, its 3:1 for graphics for the figure's colours.
    EXPECT_GE(ContrastRatio(P.BtnFace, P.WindowText), 7.0);
    EXPECT_GE(ContrastRatio(P.ActiveCaption, P.CaptionText), 7.0);
    EXPECT_GE(ContrastRatio(P.BtnFace, ColorToRGB(clRed)), 3.0);
    EXPECT_GE(ContrastRatio(P.BtnFace, ColorToRGB(clGreen)), 3.0);
    // The bevel's outline shows against the face: its dark side or its light one.
    EXPECT_GE(std::max(ContrastRatio(P.BtnFace, P.DkShadow), ContrastRatio(P.BtnFace, P.BtnHighlight)), 3.0);
  }
  EXPECT_DOUBLE_EQ(ContrastRatio(0x000000, 0xFFFFFF), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(0x808080, 0x808080), 1.0);
}

TEST(Palette, ContrastThemesArePureBlackAndWhite) {
  for (TPaletteKind Kind : {TPaletteKind::HighContrastLight, TPaletteKind::HighContrastDark}) {
    const TPalette& P = PaletteOf(Kind);
    for (std::uint32_t C : {P.WindowText, P.BtnFace, P.BtnShadow, P.BtnHighlight, P.DkShadow, P.ActiveCaption,
                            P.InactiveCaption, P.CaptionText, P.InactiveCaptionText, P.WindowFrame})
      EXPECT_TRUE(C == 0x000000 || C == 0xFFFFFF) << std::hex << C;
  }
  EXPECT_EQ(PaletteOf(TPaletteKind::HighContrastLight).BtnFace, 0xFFFFFFu);
  EXPECT_EQ(PaletteOf(TPaletteKind::HighContrastDark).BtnFace, 0x000000u);
}

// A held button must look held in every palette: its pixels differ from the raised ones.
TEST(Palette, APressShowsOnEveryFace) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  S.Post([] {});
  Application.HandleMessage();
  THeadlessForm& W = *S.WindowOf(F);
  const TButton& B = *F.OK;
  auto Look = [&] {
    std::vector<std::uint32_t> Out;
    for (int Y = 0; Y < B.Height; ++Y)
      for (int X = 0; X < B.Width; ++X) Out.push_back(ColorToRGB(W.GetPixel(B.Left + X, B.Top + Y)));
    return Out;
  };
  for (TPaletteKind Kind : Kinds) {
    S.PostPalette(Kind);
    Application.HandleMessage();
    const auto Raised = Look();
    Application.DispatchInput(F, {TInputKind::PointerDown, B.Left + 5, B.Top + 5});
    EXPECT_NE(Look(), Raised) << static_cast<int>(Kind);
    Application.DispatchInput(F, {TInputKind::PointerUp, 0, 0});
  }
  DesktopPaletteChanged(TPaletteKind::Light);
}

// The figure is gone where the face changed, and the next
// press draws it again, exactly, on the new face; a palette asked for again
// repaints nothing.
TEST(Palette, AChangeRepaintsTheFormAsARepaintDoes) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.OnOK = [&F] { PlotFigure(F.Canvas); };
  F.Show();
  THeadlessForm& W = *S.WindowOf(F);
  S.PostInput(F, {TInputKind::KeyDown, 0, 0, TKey::Enter});
  Application.HandleMessage();
  // Where the form's client area holds it (the buttons cover some).
  const auto Figure = FigurePixels(W);
  ASSERT_GT(Figure.size(), 200u);
  // Each unlike the one before, from the light one the form starts with.
  for (TPaletteKind Kind : {TPaletteKind::Dark, TPaletteKind::HighContrastDark, TPaletteKind::Light,
                            TPaletteKind::HighContrastLight}) {
    SCOPED_TRACE(static_cast<int>(Kind));
    S.PostInput(F, {TInputKind::KeyDown, 0, 0, TKey::Enter});
    Application.HandleMessage();
    ASSERT_EQ(FigurePixels(W), Figure);
    S.PostPalette(Kind);
    Application.HandleMessage();
    EXPECT_EQ(ColorToRGB(clBtnFace), PaletteOf(Kind).BtnFace);
    EXPECT_TRUE(FigurePixels(W).empty());
    EXPECT_EQ(W.GetPixel(0, 0), clBtnFace);

    S.PostInput(F, {TInputKind::KeyDown, 0, 0, TKey::Enter});
    Application.HandleMessage();
    EXPECT_EQ(FigurePixels(W), Figure);
    S.PostPalette(Kind);
    Application.HandleMessage();
    EXPECT_EQ(FigurePixels(W), Figure) << "the same palette again";
  }
  DesktopPaletteChanged(TPaletteKind::Light);
}

// The error box, shown over the form, is repainted with it: its face, its
// sign and its text drawn afresh.
TEST(Palette, TheErrorBoxFollowsToo) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  bool Seen = false;
  S.Post([&] {
    auto& E = dynamic_cast<TErrorBox&>(*S.ShownForm(Application.Title));
    THeadlessForm& W = *S.WindowOf(E);
    E.Canvas.Pixels(1, 1) = clGreen;
    W.Texts.clear();
    S.PostPalette(TPaletteKind::HighContrastDark);
    S.Post([&] {
      EXPECT_EQ(W.GetPixel(1, 1), clBtnFace);
      EXPECT_FALSE(W.Texts.empty());
      EXPECT_EQ(ColorToRGB(W.GetPixel(1, 1)), 0x000000u);
      Seen = true;
      Application.DispatchInput(E, {TInputKind::KeyDown, 0, 0, TKey::Enter});
    });
  });
  Application.ShowException(Exception("a message"));
  EXPECT_TRUE(Seen);
  DesktopPaletteChanged(TPaletteKind::Light);
}

// Colours the desktop gives itself (a browser's forced colours) are a palette
// of their own: face and text as given, the bevel in the text's colour; the
// same colours again repaint nothing.
TEST(Palette, TheDesktopsOwnColoursArePaintedAsGiven) {
  THeadlessWindowSystem& S = Headless();
  TProbeMain& F = Main();
  F.Show();
  THeadlessForm& W = *S.WindowOf(F);
  const TPalette Forced = DesktopColors(0x800000, 0x00FFFF);
  S.Post([&] { DesktopPaletteChanged(Forced); });
  Application.HandleMessage();
  EXPECT_EQ(CurrentPalette(), TPaletteKind::Desktop);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0x800000u);
  EXPECT_EQ(ColorToRGB(clWindowText), 0x00FFFFu);
  EXPECT_EQ(ColorToRGB(cl3DDkShadow), 0x00FFFFu);
  const int X = W.ClientWidth() - 2, Y = W.ClientHeight() - 2;
  F.Canvas.Pixels(X, Y) = clRed;
  S.Post([&] { DesktopPaletteChanged(DesktopColors(0x800000, 0x00FFFF)); });
  Application.HandleMessage();
  EXPECT_EQ(W.GetPixel(X, Y), clRed) << "the same colours repainted the form";
  S.Post([&] { DesktopPaletteChanged(DesktopColors(0x000000, 0xFFFFFF)); });
  Application.HandleMessage();
  EXPECT_EQ(W.GetPixel(X, Y), clBtnFace);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0x000000u);
  DesktopPaletteChanged(TPaletteKind::Light);
}
