// The program without a display to show on: one line on stderr, and a
// failing exit code.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "ScreenTest.h"

namespace {

// A display number no server here has taken.
std::string UnusedDisplay() {
  for (int N = 900;; ++N) {
    std::string Number = std::to_string(N);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + Number) && !std::filesystem::exists("/tmp/.X" + Number + "-lock"))
      return ":" + Number;
  }
}

TEST(StartWithoutADisplay, SaysSoInOneLineAndFails) {
  struct {
    const char* What;
    std::optional<std::string> Display;
  } const Cases[] = {
      {"DISPLAY unset", std::nullopt},
      {"DISPLAY naming no server", UnusedDisplay()},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TTempDir Temp;
    TProcess P({PARABOLA_PATH}, {{"DISPLAY", Case.Display}}, Temp.Path() + "/parabola");
    std::optional<int> Code = P.WaitForExit();
    ASSERT_TRUE(Code.has_value()) << "still running";
    EXPECT_GT(*Code, 0);
    EXPECT_LT(*Code, 128) << "ended by a signal";
    std::string Said = P.Stderr();
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    EXPECT_EQ(Said.back(), '\n') << Said;
    std::string Lower = Said;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
    EXPECT_NE(Lower.find("display"), std::string::npos) << Said;
    EXPECT_EQ(P.Stdout(), "");
  }
}

}  // namespace
