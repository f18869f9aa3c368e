// The program against a compositor that lies (HostileCompositor.cpp): a
// keymap cut short, a window never configured, sizes and scales far beyond
// any screen. Whatever it is told, the program neither dies of a signal nor
// waits past its start's deadline, keeps its memory and makes at most one
// window; a lie it cannot live with ends it with one line and exit 1.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestCompositor.h"

namespace {

struct TCase {
  const char* Name;
  std::vector<std::string> Lies;
  // Empty: the program lives on until the compositor closes its window, then
  // exits with 0 and says nothing. Else it exits with 1 and one line holding this.
  const char* Ends = "";
};

const TCase Cases[] = {
    {"StallsAfterTakingTheConnection", {"--stall"}, "did not answer within 10 seconds"},
    {"KeymapShorterThanItsSize", {"--keymap=short"}},
    {"NeverConfigured", {"--never-configure"}, "did not show the window within 10 seconds"},
    {"FirstConfigureTallerThanAnyBuffer", {"--first=100x100000"}},
    {"ConfigureWiderThanAnyBuffer", {"--later=configure:100000x100"}},
    {"ConfigureWhoseStrideOverflows", {"--later=configure:600000000x1"}},
    {"OutputScaleOfTwoToTheThirtyOne", {"--output-scale=2147483647"}},
    {"FractionalScaleOfTwoToTheThirtyTwo", {"--first=100x80", "--later=fractional:4294967295"}},
    {"FractionalScaleOfAHundred", {"--first=100x80", "--later=fractional:12000"}},
    {"FractionalScaleOfZero", {"--first=100x80", "--later=fractional:0"}},
};

// What the compositor saw, from its last lines.
struct TSeen {
  int Toplevels = -1, Width = -1, Height = -1, Scale = -1;
  long PeakKb = -1;
};

TSeen ParseSeen(const std::string& Text) {
  TSeen Seen;
  std::istringstream In(Text);
  for (std::string Word; In >> Word;) {
    if (Word == "toplevels") In >> Seen.Toplevels;
    else if (Word == "buffer") In >> Seen.Width >> Seen.Height;
    else if (Word == "scale") In >> Seen.Scale;
    else if (Word == "peak-kb") In >> Seen.PeakKb;
  }
  return Seen;
}

void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HostileCompositor : public testing::TestWithParam<TCase> {};

TEST_P(HostileCompositor, NeitherKillsNorHangsNorBloatsTheProgram) {
  const TCase& Case = GetParam();
  TTempDir Temp;
  const TEnvChanges Env = TestCompositorEnv(Temp);
  const auto Started = StartTestCompositor(Case.Lies, Env, Temp.Path() + "/compositor");
  TProcess& Compositor = *Started;
  ASSERT_TRUE(Compositor.Running()) << Compositor.Stderr();

  TProcess Program(ProgramCommand({PARABOLA_PATH}), Env, Temp.Path() + "/program");
  // Past the start's deadline, with room for a slow machine.
  const std::optional<int> Exit = Program.WaitForExit(25s);
  ASSERT_TRUE(Exit.has_value()) << "still running; it said: " << Program.Stderr();
  const std::string Said = Program.Stderr();
  if (*Case.Ends) {
    EXPECT_EQ(*Exit, 1) << Said;
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    EXPECT_NE(Said.find(Case.Ends), std::string::npos) << Said;
  } else {
    EXPECT_EQ(*Exit, 0) << Said;
    EXPECT_EQ(Said, "");
  }

  // A compositor that stalls has nothing more to say.
  if (Case.Lies.front() == "--stall") return;
  ASSERT_TRUE(Compositor.WaitForExit().has_value());
  const TSeen Seen = ParseSeen(Compositor.Stdout());
  EXPECT_LE(Seen.Toplevels, 1) << "an error box, or more";
  EXPECT_LE(Seen.Width, 16384);
  EXPECT_LE(Seen.Height, 16384);
  EXPECT_LE(Seen.Scale, 16);
  EXPECT_GT(Seen.PeakKb, 0) << Compositor.Stdout();
  EXPECT_LT(Seen.PeakKb, 100 * 1024) << "peak resident memory";
}

// The Wayland libraries are loaded once Wayland is chosen; one that cannot be
// (here a file of that name that is no library) is named in the one line.
TEST(WaylandLibraries, OneThatCannotBeLoadedIsNamedInOneLine) {
  TTempDir Temp;
  const TEnvChanges Env = TestCompositorEnv(Temp);
  for (const char* Library : {"libwayland-client.so.0", "libwayland-cursor.so.0", "libxkbcommon.so.0"}) {
    SCOPED_TRACE(Library);
    const std::string Dir = Temp.Path() + "/" + Library + ".dir";
    std::filesystem::create_directories(Dir);
    std::ofstream(Dir + "/" + Library) << "not a library\n";
    const auto Compositor = StartTestCompositor({}, Env, Dir + "/compositor");
    TEnvChanges WithLibrary = Env;
    WithLibrary.emplace_back("LD_LIBRARY_PATH", Dir);
    TProcess Program(ProgramCommand({PARABOLA_PATH}), WithLibrary, Dir + "/program");
    EXPECT_EQ(Program.WaitForExit(), 1);
    const std::string Said = Program.Stderr();
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    EXPECT_NE(Said.find(std::string("Wayland needs ") + Library), std::string::npos) << Said;
  }
}

INSTANTIATE_TEST_SUITE_P(Lies, HostileCompositor, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
