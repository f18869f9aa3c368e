// The program without a display to show on: one line on stderr, and a
// failing exit code.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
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

// What the program must do without a display: fail with one line that says so.
void ExpectOneLineAboutTheDisplay(TProcess& P) {
  std::optional<int> Code = P.WaitForExit();
  ASSERT_TRUE(Code.has_value()) << "still running";
  EXPECT_GT(*Code, 0);
  EXPECT_LT(*Code, 128) << "ended by a signal";
  std::string Said = P.Stderr();
  ASSERT_FALSE(Said.empty()) << "nothing said";
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
  EXPECT_EQ(Said.back(), '\n') << Said;
  std::string Lower = Said;
  std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
  EXPECT_NE(Lower.find("display"), std::string::npos) << Said;
  EXPECT_EQ(P.Stdout(), "");
}

TEST(StartWithoutADisplay, SaysSoInOneLineAndFails) {
  struct {
    const char* What;
    std::optional<std::string> Display;
  } const Cases[] = {
      {"DISPLAY unset", std::nullopt},
      {"DISPLAY naming no server", UnusedDisplay()},
      {"DISPLAY malformed", "no display here"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TTempDir Temp;
    TProcess P(ProgramCommand({PARABOLA_PATH}), {{"DISPLAY", Case.Display}}, Temp.Path() + "/parabola");
    ExpectOneLineAboutTheDisplay(P);
  }
}

// A server that turns the program away: it wants a cookie the program lacks.
// Xlib would print the server's reason over two lines of its own; the user
// reads one, with the reason in it.
TEST(StartWithoutADisplay, ServerRefusingTheConnectionSaysSoInOneLine) {
  TTempDir Temp;
  // A cookie file the server reads (any address), and an empty one for the program.
  const std::string Cookies = Temp.Path() + "/server-cookies", NoCookies = Temp.Path() + "/no-cookies";
  {
    auto Field = [](std::ofstream& Out, const std::string& Bytes) {
      Out.put(static_cast<char>(Bytes.size() >> 8)).put(static_cast<char>(Bytes.size() & 0xFF)) << Bytes;
    };
    std::ofstream Out(Cookies, std::ios::binary);
    Out.put('\xFF').put('\xFF');  // any address family
    Field(Out, "");
    Field(Out, "");
    Field(Out, "MIT-MAGIC-COOKIE-1");
    Field(Out, "0123456789abcdef");
    std::ofstream{NoCookies};
  }
  std::string Display;
  std::unique_ptr<TProcess> Server = StartXvfb({"-auth", Cookies}, Temp.Path() + "/xvfb", Display);
  TProcess P(ProgramCommand({PARABOLA_PATH}), {{"DISPLAY", Display}, {"XAUTHORITY", NoCookies}},
             Temp.Path() + "/parabola");
  ExpectOneLineAboutTheDisplay(P);
}

}  // namespace
