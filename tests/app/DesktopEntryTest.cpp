// The installed desktop entry and the installed program agree: a dock groups
// the window under the entry by its WM_CLASS, so the class the window really
// carries on screen must be the entry's StartupWMClass.

#include <fstream>

#include "ScreenTest.h"

namespace {

std::string EntryValue(const std::string& Path, const std::string& Key) {
  std::ifstream In(Path);
  if (!In) throw std::runtime_error("cannot read " + Path);
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind(Key + "=", 0) == 0) return Line.substr(Key.size() + 1);
  return {};
}

class DesktopEntry : public TScreenFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
};

TEST_P(DesktopEntry, StartupWMClassIsTheInstalledWindowsClass) {
  const std::string Entry = std::string(STAGE_USR) + "/share/applications/" APP_ID ".desktop";
  const std::string WmClass = EntryValue(Entry, "StartupWMClass");
  ASSERT_FALSE(WmClass.empty()) << Entry << " has no StartupWMClass";
  // Started as a launcher starts it: by the entry's Exec, from the installed bin.
  const std::string Exec = EntryValue(Entry, "Exec");
  TFormOnScreen F = Open({std::string(STAGE_USR) + "/bin/" + Exec}, "Form1");
  // Docks match the class, some the instance name; both must do.
  EXPECT_EQ(Screen->Class(F.Client), std::make_pair(WmClass, WmClass));
}

INSTANTIATE_TEST_SUITE_P(Installed, DesktopEntry, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

}  // namespace
