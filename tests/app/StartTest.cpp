// The program without a display to show on: one line on stderr, and a
// failing exit code.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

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
  // Nothing of the user's or the server's reaches the terminal as a control.
  EXPECT_EQ(std::count_if(Said.begin(), Said.end() - 1, [](char C) { return static_cast<unsigned char>(C) < 0x20; }),
            0)
      << testing::PrintToString(Said);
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
      {"DISPLAY with a newline and an escape sequence", "no\ndisplay \x1b[2J\x1b[31mhere"},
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

// A server of the test's own that turns every client away with a reason of
// its choosing, on a TCP display of this machine.
class TRefusingServer {
public:
  explicit TRefusingServer(std::string AReason) : Reason(std::move(AReason)) {
    Fd = ListenAsDisplay(400, Name);
    if (!Name.empty()) Server = std::thread([this] { Serve(); });
  }
  ~TRefusingServer() {
    shutdown(Fd, SHUT_RDWR);
    if (Server.joinable()) Server.join();
    close(Fd);
  }
  TRefusingServer(const TRefusingServer&) = delete;
  TRefusingServer& operator=(const TRefusingServer&) = delete;
  std::string Name;

private:
  // One client: its set-up request read, the refusal sent in its byte order.
  void Serve() {
    const int Client = accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (Client < 0) return;
    unsigned char Request[12];
    if (recv(Client, Request, sizeof Request, MSG_WAITALL) == sizeof Request) {
      const bool Little = Request[0] == 'l';
      auto Put16 = [&](std::string& Out, unsigned V) {
        Out += static_cast<char>(Little ? V & 0xFF : V >> 8);
        Out += static_cast<char>(Little ? V >> 8 : V & 0xFF);
      };
      std::string Reply(1, '\0');  // failed
      Reply += static_cast<char>(Reason.size());
      Put16(Reply, 11);
      Put16(Reply, 0);
      const std::size_t Padded = (Reason.size() + 3) / 4 * 4;
      Put16(Reply, static_cast<unsigned>(Padded / 4));
      Reply += Reason + std::string(Padded - Reason.size(), '\0');
      [[maybe_unused]] ssize_t Sent = send(Client, Reply.data(), Reply.size(), MSG_NOSIGNAL);
    }
    close(Client);
  }
  std::string Reason;
  int Fd = -1;
  std::thread Server;
};

// Its reason, however it is made, reaches the user whole, on one line, and
// with no control character let through: not an escape sequence, not a NUL
// that would end the line early.
TEST(StartWithoutADisplay, ServerRefusingWithControlCharactersSaysItsReasonQuoted) {
  using namespace std::string_literals;
  TRefusingServer Server("go\x1b[2J\x1b[31maway\0 and\nstay\rgone"s);
  ASSERT_FALSE(Server.Name.empty()) << "no free port to listen on";
  TTempDir Temp;
  TProcess P(ProgramCommand({PARABOLA_PATH}), {{"DISPLAY", Server.Name}}, Temp.Path() + "/parabola");
  ExpectOneLineAboutTheDisplay(P);
  const std::string Said = P.Stderr();
  EXPECT_NE(Said.find("go'#27'[2J'#27'[31maway'#0' and stay gone"), std::string::npos) << Said;
}

// The compositor's name is the environment's to choose: however long and
// whatever it holds, the line names it quoted and cut short.
TEST(StartWithoutADisplay, AWaylandDisplayNameIsQuotedAndCutShort) {
  TTempDir Temp;
  const std::string Name = "\x1b]2;pwn\x07\nparabola: forged" + std::string(60000, 'w');
  TProcess P(ProgramCommand({PARABOLA_PATH}),
             {{"VCL_WINDOW_SYSTEM", "wayland"}, {"WAYLAND_DISPLAY", Name}, {"DISPLAY", std::nullopt}},
             Temp.Path() + "/parabola");
  std::optional<int> Code = P.WaitForExit();
  ASSERT_TRUE(Code.has_value()) << "still running";
  EXPECT_EQ(*Code, 1);
  const std::string Said = P.Stderr();
  EXPECT_EQ(std::count(Said.begin(), Said.end(), '\n'), 1) << Said.substr(0, 1000);
  EXPECT_LT(Said.size(), 600u) << Said.substr(0, 1000);
  EXPECT_NE(Said.find(" #27']2;pwn'#7#10'parabola: forged"), std::string::npos) << Said.substr(0, 1000);
}

}  // namespace
