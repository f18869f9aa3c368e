#include <gtest/gtest.h>

#include "Application.h"
#include "Scaling.h"

struct TTitleCase {
  const char* Path;
  const char* Title;
  friend std::ostream& operator<<(std::ostream& Out, const TTitleCase& C) { return Out << '"' << C.Path << '"'; }
};

class Title : public testing::TestWithParam<TTitleCase> {};

TEST_P(Title, ComesFromTheExecutablesFileName) { EXPECT_EQ(TitleFromFileName(GetParam().Path), GetParam().Title); }

INSTANTIATE_TEST_SUITE_P(Table, Title,
                         testing::Values(TTitleCase{"/work/build/parabola", "parabola"},
                                         TTitleCase{"parabola", "parabola"},
                                         TTitleCase{"/opt/PARABOLA", "Parabola"},
                                         TTitleCase{"/usr/bin/MyApp.Bin.exe", "Myapp"},
                                         TTitleCase{"/a.b/c", "c"},
                                         TTitleCase{"/usr/bin/.hidden", ""},
                                         TTitleCase{"/usr/bin/", ""},
                                         TTitleCase{"", ""},
                                         TTitleCase{"C:\\Program Files\\ÉCOLE DES ÂNES.exe", "École des ânes"},
                                         TTitleCase{"/opt/ŁÓDŹ-ŒUVRE", "Łódź-œuvre"},
                                         TTitleCase{"C:\\ПАРАБОЛА.exe", "Парабола"},
                                         TTitleCase{"/usr/bin/Тест Проба", "Тест проба"},
                                         TTitleCase{"ЁЖИК ЇЖАК ЂАК.exe", "Ёжик їжак ђак"},
                                         TTitleCase{"ΠΑΡΑΒΟΛΗ.exe", "Παραβολη"},
                                         TTitleCase{"ΟΔΟΣ ΣΤΟΝ ΑΣ.exe", "Οδος στον ας"},  // final sigma
                                         TTitleCase{"ΣΟΦΙΑ", "Σοφια"},
                                         TTitleCase{"aBC", "abc"},
                                         TTitleCase{"ǅEMAL", "ǅemal"},
                                         TTitleCase{"İSTANBUL", "İstanbul"},
                                         TTitleCase{"KIRIKKALE İL", "Kirikkale il"},
                                         TTitleCase{"\xC0\xAFX\xFF" "ABC", "\xC0\xAFx\xFF" "abc"}));  // the last not UTF-8

struct TFontCase {
  int Height, ScreenPpi, StoredPpi, Scaled;
  friend std::ostream& operator<<(std::ostream& Out, const TFontCase& C) {
    return Out << C.Height << " at " << C.ScreenPpi << "/" << C.StoredPpi;
  }
};

class FontScaling : public testing::TestWithParam<TFontCase> {};

TEST_P(FontScaling, FollowsTheScreensDensity) {
  const TFontCase& C = GetParam();
  EXPECT_EQ(ScaleFontHeight(C.Height, C.ScreenPpi, C.StoredPpi), C.Scaled);
}

INSTANTIATE_TEST_SUITE_P(Table, FontScaling,
                         testing::Values(TFontCase{-11, 96, 96, -11}, TFontCase{-11, 120, 96, -14},
                                         TFontCase{-11, 144, 96, -17},  // -16.5 rounds away from zero
                                         TFontCase{-11, 100, 96, -11}, TFontCase{-11, 72, 96, -8},
                                         TFontCase{-11, 192, 96, -22}, TFontCase{13, 120, 96, 16},
                                         TFontCase{-11, 120, 0, -11}));

struct TBoundsCase {
  int Value, NewTextHeight, StoredTextHeight, Scaled;
  friend std::ostream& operator<<(std::ostream& Out, const TBoundsCase& C) {
    return Out << C.Value << " by " << C.NewTextHeight << "/" << C.StoredTextHeight;
  }
};

class ControlScaling : public testing::TestWithParam<TBoundsCase> {};

TEST_P(ControlScaling, FollowsTheTextHeight) {
  const TBoundsCase& C = GetParam();
  EXPECT_EQ(ScaleByTextHeight(C.Value, C.NewTextHeight, C.StoredTextHeight), C.Scaled);
}

INSTANTIATE_TEST_SUITE_P(Table, ControlScaling,
                         testing::Values(TBoundsCase{75, 13, 13, 75}, TBoundsCase{75, 16, 13, 92},
                                         TBoundsCase{25, 16, 13, 31}, TBoundsCase{8, 16, 13, 10},
                                         TBoundsCase{8, 20, 13, 12}, TBoundsCase{75, 26, 13, 150},
                                         TBoundsCase{75, 10, 13, 58}, TBoundsCase{75, 16, 0, 75}));
