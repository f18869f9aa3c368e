// The theme's icons as installed: the PNG and the SVG, decoded and drawn by the
// desktop's own tools, show exactly the window's icon, square pixel for
// square pixel at any whole scale. The Windows icon the icon tool makes holds
// the same picture at each of its sizes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Icon.h"
#include "IconFiles.h"

namespace {

// What a shell command prints on stdout; fails the test when it fails.
std::string Output(const std::string& Command) {
  std::FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) throw std::runtime_error("cannot run " + Command);
  std::string Out;
  char Buffer[4096];
  for (std::size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Out.append(Buffer, N);
  EXPECT_EQ(pclose(Pipe), 0) << Command;
  return Out;
}

// The pixels of an image file, decoded to 8-bit RGBA, against those Want
// gives, for a picture of W x H.
template <class TWant>
void ExpectPixels(const std::string& Command, int W, int H, TWant Want) {
  const std::string Rgba = Output(Command);
  ASSERT_EQ(Rgba.size(), static_cast<std::size_t>(W * H * 4));
  int Wrong = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const auto* P = reinterpret_cast<const unsigned char*>(&Rgba[static_cast<std::size_t>((Y * W + X) * 4)]);
      const std::uint32_t Got = std::uint32_t{P[3]} << 24 | std::uint32_t{P[0]} << 16 | std::uint32_t{P[1]} << 8 | P[2];
      const std::uint32_t Wanted = Want(X, Y);
      // Fully transparent pixels have no colour to compare.
      if (Got != Wanted && (Got >> 24 || Wanted >> 24) && Wrong++ < 5)
        ADD_FAILURE() << "pixel (" << X << ", " << Y << "): " << std::hex << Got << " instead of " << Wanted;
    }
  EXPECT_EQ(Wrong, 0);
}

TIcon MainIcon() {
  std::ifstream In(MAIN_ICON_PATH, std::ios::binary);
  return ParseIcon(std::string{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()});
}

TEST(IconFiles, ShowTheWindowsIconExactly) {
  const TIcon Icon = MainIcon();
  const std::string Png = std::string(ICON_DIR) + "/32x32/apps/" APP_ID ".png";
  const std::string Svg = std::string(ICON_DIR) + "/scalable/apps/" APP_ID ".svg";
  // Each file made into raw 8-bit RGBA at Scale times the icon's size.
  const struct {
    std::string File;
    int Scale;
    std::string Command;
  } Cases[] = {
      {Png, 1, "convert '" + Png + "' -depth 8 rgba:-"},
      {Svg, 1, "rsvg-convert '" + Svg + "' | convert png:- -depth 8 rgba:-"},
      {Svg, 2, "rsvg-convert -w 64 -h 64 '" + Svg + "' | convert png:- -depth 8 rgba:-"},
      {Svg, 5, "rsvg-convert -w 160 -h 160 '" + Svg + "' | convert png:- -depth 8 rgba:-"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File + " at " + std::to_string(Case.Scale) + "x");
    ExpectPixels(Case.Command, Icon.Width * Case.Scale, Icon.Height * Case.Scale, [&](int X, int Y) {
      return Icon.Argb[static_cast<std::size_t>(Y / Case.Scale * Icon.Width + X / Case.Scale)];
    });
  }
}

// Decoded by the desktop's own tools, the Windows icon holds the picture itself
// at its own size in its 16 colours, eight times as large as PNG square pixel
// for square pixel, half as large in averaged blocks of 2 x 2, and the sizes
// between in full colour.
TEST(IconFiles, TheWindowsIconHoldsThePictureAtEachSize) {
  const TIcon Icon = MainIcon();
  ASSERT_EQ(Icon.Width, 32);
  ASSERT_EQ(Icon.Height, 32);
  const std::string Ico = WINDOWS_ICON_PATH;
  Output("'" MAKE_ICON "' '" MAIN_ICON_PATH "' '" + Ico + "'");
  EXPECT_EQ(Output("identify -format '%m %wx%h %z-bit\\n' '" + Ico + "'"),
            "ICO 16x16 8-bit\nICO 24x24 8-bit\nICO 32x32 4-bit\nICO 48x48 8-bit\nPNG 256x256 8-bit\n");
  auto Decoded = [&](int Index) { return "convert '" + Ico + "[" + std::to_string(Index) + "]' -depth 8 rgba:-"; };
  auto At = [&](int X, int Y) { return Icon.Argb[static_cast<std::size_t>(Y * Icon.Width + X)]; };
  {
    SCOPED_TRACE("32 x 32");
    ExpectPixels(Decoded(2), 32, 32, At);
  }
  {
    SCOPED_TRACE("256 x 256");
    ExpectPixels(Decoded(4), 256, 256, [&](int X, int Y) { return At(X / 8, Y / 8); });
  }
  {
    SCOPED_TRACE("16 x 16");
    // The picture is opaque: each channel is the rounded mean of four.
    ExpectPixels(Decoded(0), 16, 16, [&](int X, int Y) {
      std::uint32_t Pixel = 0xFF000000u;
      for (int Shift : {0, 8, 16}) {
        std::uint32_t Sum = 0;
        for (int D = 0; D < 4; ++D) Sum += At(2 * X + D % 2, 2 * Y + D / 2) >> Shift & 0xFF;
        Pixel |= (Sum + 2) / 4 << Shift;
      }
      return Pixel;
    });
  }
}

// Each new pixel is the average of what it covers, weighted by the area and by
// opacity, so that transparent pixels thin a colour out without darkening it.
TEST(IconFiles, ResamplingAveragesWhatEachPixelCovers) {
  constexpr std::uint32_t Red = 0xFFFF0000u, Blue = 0xFF0000FFu, White = 0xFFFFFFFFu, Black = 0xFF000000u, Clear = 0;
  const struct {
    const char* Name;
    int FromWidth, FromHeight;
    std::vector<std::uint32_t> From;
    int Size;
    std::vector<std::uint32_t> Want;
  } Cases[] = {
      {"a whole multiple repeats pixels", 2, 1, {Red, Blue}, 4,
       {Red, Red, Blue, Blue, Red, Red, Blue, Blue, Red, Red, Blue, Blue, Red, Red, Blue, Blue}},
      {"a half averages blocks of four", 2, 2, {Red, Red, Blue, Blue}, 1, {0xFF800080u}},
      {"transparent neighbours thin a colour", 2, 2, {Red, Clear, Clear, Clear}, 1, {0x40FF0000u}},
      {"all transparent stays so", 2, 2, {Clear, Clear, Clear, Clear}, 1, {Clear}},
      // Two thirds: the corner pixel covers a whole, two halves and a quarter.
      {"partly covered pixels count by area",
       3, 3, {White, White, White, White, Black, White, White, White, White},
       2,
       {0xFFE3E3E3u, 0xFFE3E3E3u, 0xFFE3E3E3u, 0xFFE3E3E3u}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TIcon Got = Resampled(TIcon{Case.FromWidth, Case.FromHeight, Case.From}, Case.Size);
    EXPECT_EQ(Got.Width, Case.Size);
    EXPECT_EQ(Got.Height, Case.Size);
    EXPECT_EQ(Got.Argb, Case.Want);
  }
}

}  // namespace
