// The theme's icons as installed: the PNG and the SVG, decoded and drawn by the
// desktop's own tools, show exactly the window's icon, square pixel for
// square pixel at any whole scale.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Icon.h"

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
    const std::string Rgba = Output(Case.Command);
    const int W = Icon.Width * Case.Scale, H = Icon.Height * Case.Scale;
    ASSERT_EQ(Rgba.size(), static_cast<std::size_t>(W * H * 4));
    int Wrong = 0;
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) {
        const std::uint32_t Want = Icon.Argb[static_cast<std::size_t>(Y / Case.Scale * Icon.Width + X / Case.Scale)];
        const auto* P = reinterpret_cast<const unsigned char*>(&Rgba[static_cast<std::size_t>((Y * W + X) * 4)]);
        const std::uint32_t Got = std::uint32_t{P[3]} << 24 | std::uint32_t{P[0]} << 16 | std::uint32_t{P[1]} << 8 | P[2];
        // Fully transparent pixels have no colour to compare.
        if (Got != Want && (Got >> 24 || Want >> 24) && Wrong++ < 5)
          ADD_FAILURE() << "pixel (" << X << ", " << Y << "): " << std::hex << Got << " instead of " << Want;
      }
    EXPECT_EQ(Wrong, 0);
  }
}

}  // namespace
