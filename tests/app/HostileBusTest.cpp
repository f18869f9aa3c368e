// The program against a session bus that lies (hostile_bus.py): values nested
// past any limit, a flood of signals from any peer, an auth line without end,
// answers with header fields of unknown kinds, and accessibility bus addresses
// that would run a command. The window must come, answer a press, stay small,
// and run nothing.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProcessStatus.h"
#include "ScreenTest.h"

namespace {

constexpr long MaxResidentKiB = 100 * 1024;

class HostileBus : public TScreenFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }
  void TearDown() override {
    TScreenFixture::TearDown();
    Bus.reset();
  }

  // Starts the bus in Mode and waits for it to listen.
  void StartBus(const std::string& Mode, const std::string& Argument = {}) {
    Bus = std::make_unique<TProcess>(
        std::vector<std::string>{"python3", HOSTILE_BUS_PATH, Socket(), Mode, Log(), Argument}, TEnvChanges{},
        Temp.Path() + "/bus");
    ASSERT_TRUE(WaitUntil([&] { return Said("ready"); })) << Bus->Stderr();
  }
  // Program: the sanitized build, or the plain one where resident memory is
  // looked at, as sanitizers keep freed memory back.
  TFormOnScreen OpenParabola(TEnvChanges Extra = {}, const char* Program = PARABOLA_PATH) {
    TEnvChanges Env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Socket()},
                       {"XDG_RUNTIME_DIR", Temp.Path()},
                       {"AT_SPI_BUS_ADDRESS", std::nullopt},
                       {"NO_AT_BRIDGE", std::nullopt}};
    Env.insert(Env.end(), Extra.begin(), Extra.end());
    return Open({Program}, "Form1", Env);
  }
  // Whether the bus has logged Line: a method asked, "closed" once hung up on.
  bool Said(const std::string& Line) const { return TimesSaid(Line) > 0; }
  int TimesSaid(const std::string& Line) const {
    std::ifstream In(Log());
    int Times = 0;
    for (std::string L; std::getline(In, L);) Times += L == Line;
    return Times;
  }
  // A press during whatever the bus is doing draws the figure.
  void PressDraws(const TFormOnScreen& F) {
    PressButton(F);
    EXPECT_TRUE(ShowsFigure(F));
  }

  std::string Socket() const { return Temp.Path() + "/session"; }
  std::string Log() const { return Temp.Path() + "/bus.log"; }

  TTempDir Temp;
  std::unique_ptr<TProcess> Bus;
};

TEST_F(HostileBus, AStatusNested80000DeepIsRefusedAndTheWindowWorks) {
  StartBus("deep");
  TFormOnScreen F = OpenParabola();
  // Refused: the program hangs up on a bus that sends such things.
  ASSERT_TRUE(WaitUntil([&] { return Said("GetAll") && Said("closed"); }));
  PressDraws(F);
  EXPECT_EQ(CloseAndWait(F), 0);
  EXPECT_EQ(F.Process->Stderr(), "");
}

// Signals without end, from a peer that owns nothing: the window answers a
// press within the usual wait and the program's memory stays small.
TEST_F(HostileBus, AFloodOfSignalsLeavesTheWindowAnsweringAndMemoryBounded) {
  StartBus("flood");
  TFormOnScreen F = OpenParabola({}, PLAIN_PARABOLA_PATH);
  ASSERT_TRUE(WaitUntil([&] { return Said("GetNameOwner") || Said("NameHasOwner"); }));
  PressDraws(F);
  const long Resident = StatusKiB(F.Process->Pid(), "VmRSS");
  EXPECT_LT(Resident, MaxResidentKiB);
  RecordProperty("ResidentKiBDuringFlood", std::to_string(Resident));
  // No question asked because of what the flood claimed.
  EXPECT_FALSE(Said("GetAll"));
  EXPECT_FALSE(Said("closed"));
}

// The bus's first line never ends: the program hangs up after a few KB and
// goes on without readers.
TEST_F(HostileBus, AnAuthLineWithoutEndIsHungUpOn) {
  StartBus("authline");
  TFormOnScreen F = OpenParabola({}, PLAIN_PARABOLA_PATH);
  EXPECT_TRUE(WaitUntil([&] { return Said("closed"); }));
  EXPECT_LT(StatusKiB(F.Process->Pid(), "VmRSS"), MaxResidentKiB);
  PressDraws(F);
  EXPECT_EQ(F.Process->Stderr(), "");
}

// Header fields of codes and types the program does not read are passed
// over: the conversation goes on to the accessibility bus's address.
TEST_F(HostileBus, AnswersWithUnknownHeaderFieldsAreRead) {
  StartBus("oddfields", "unix:path=" + Temp.Path() + "/no-such-bus");
  TFormOnScreen F = OpenParabola();
  EXPECT_TRUE(WaitUntil([&] { return Said("GetAddress"); }));
  PressDraws(F);
}

// An address that names a command, from the environment or from the bus:
// refused in one line, and the command never runs.
TEST_F(HostileBus, AnAddressThatWouldRunACommandIsRefused) {
  struct TCase {
    const char* From;
    bool FromEnvironment;
  };
  for (const TCase& C : {TCase{"the bus", false}, TCase{"the environment", true}}) {
    SCOPED_TRACE(C.From);
    const std::string Marker = Temp.Path() + "/ran-" + (C.FromEnvironment ? "env" : "bus");
    const std::string Address = "unixexec:path=/bin/sh,argv1=-c,argv2=touch%20" + Marker;
    StartBus("unixexec", Address);
    TEnvChanges Extra;
    if (C.FromEnvironment) Extra.push_back({"AT_SPI_BUS_ADDRESS", Address});
    TFormOnScreen F = OpenParabola(Extra);
    EXPECT_TRUE(WaitUntil([&] { return F.Process->Stderr().find("not a local socket") != std::string::npos; }));
    PressDraws(F);
    EXPECT_EQ(CloseAndWait(F), 0);
    EXPECT_FALSE(std::filesystem::exists(Marker));
    const std::string Said = F.Process->Stderr();
    EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said;
    Bus.reset();
    std::filesystem::remove(Socket());
    std::filesystem::remove(Log());
  }
}

// A refused address that would retitle the terminal, ring it, clear it and
// forge a line, 60 KB long, from an owner that announces a change after every
// answer: one line, quoted and cut short, however often the status is asked.
TEST_F(HostileBus, ARefusedAddressIsSaidOnceOnOneQuotedLine) {
  StartBus("escapes");
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(WaitUntil([&] { return TimesSaid("GetAll") >= 20; }));
  PressDraws(F);
  EXPECT_EQ(CloseAndWait(F), 0);
  const std::string Said = F.Process->Stderr();
  EXPECT_EQ(TimesSaid("GetAddress"), 1);
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said.substr(0, 2000);
  EXPECT_EQ(Said.rfind("parabola: ", 0), 0u) << Said.substr(0, 2000);
  EXPECT_EQ(Said.find("\nparabola: FORGED"), std::string::npos) << Said.substr(0, 2000);
  for (char Control : {'\x1b', '\x07', '\r'}) EXPECT_EQ(Said.find(Control), std::string::npos) << int(Control);
  EXPECT_LT(Said.size(), 500u);
  EXPECT_NE(Said.find("bytes more"), std::string::npos) << Said.substr(0, 2000);
}

}  // namespace
