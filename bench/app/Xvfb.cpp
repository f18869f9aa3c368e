#include "Xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

pid_t StartXvfb(const std::vector<std::string>& Extra, std::string& DisplayName) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return -1;
  pid_t Pid = fork();
  if (Pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(Pipe[0]);
    std::freopen("/dev/null", "w", stderr);
    const std::string Fd = std::to_string(Pipe[1]);
    std::vector<const char*> Args{"Xvfb", "-displayfd", Fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                                  "1280x1024x24"};
    for (const std::string& A : Extra) Args.push_back(A.c_str());
    Args.push_back(nullptr);
    execvp("Xvfb", const_cast<char* const*>(Args.data()));
    _exit(127);
  }
  close(Pipe[1]);
  if (Pid < 0) {
    close(Pipe[0]);
    return -1;
  }
  std::string Number;
  pollfd Fd{Pipe[0], POLLIN, 0};
  while (poll(&Fd, 1, 10000) > 0) {
    char C;
    if (read(Pipe[0], &C, 1) != 1 || C == '\n') break;
    Number += C;
  }
  close(Pipe[0]);
  if (Number.empty()) {
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
    return -1;
  }
  DisplayName = ":" + Number;
  return Pid;
}
