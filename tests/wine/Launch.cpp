// Starts a program as a launcher does that asks for a particular first
// appearance, and waits for it:
//   launch.exe SHOW PROGRAM.exe      SHOW: the number of a ShowWindow command
// Its exit code is the program's.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int Argc, char** Argv) {
  if (Argc != 3) {
    std::fprintf(stderr, "usage: launch SHOW PROGRAM\n");
    return 2;
  }
  STARTUPINFOA Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESHOWWINDOW;
  Startup.wShowWindow = static_cast<WORD>(std::atoi(Argv[1]));
  PROCESS_INFORMATION Process{};
  std::string CommandLine = std::string("\"") + Argv[2] + "\"";
  if (!CreateProcessA(Argv[2], CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process)) {
    std::fprintf(stderr, "launch: cannot start %s: error %lu\n", Argv[2], GetLastError());
    return 1;
  }
  WaitForSingleObject(Process.hProcess, INFINITE);
  DWORD Code = 1;
  GetExitCodeProcess(Process.hProcess, &Code);
  CloseHandle(Process.hThread);
  CloseHandle(Process.hProcess);
  return static_cast<int>(Code);
}
