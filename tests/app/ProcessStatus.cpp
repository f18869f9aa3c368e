#include "ProcessStatus.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

long StatusKiB(pid_t Pid, const char* Field) {
  std::ifstream Proc("/proc/" + std::to_string(Pid) + "/status");
  const std::string Label = std::string(Field) + ":";
  for (std::string Line; std::getline(Proc, Line);)
    if (Line.rfind(Label, 0) == 0) return std::stol(Line.substr(Label.size()));
  return -1;
}

double CpuSeconds(pid_t Pid) {
  std::ifstream Proc("/proc/" + std::to_string(Pid) + "/stat");
  const std::string All((std::istreambuf_iterator<char>(Proc)), std::istreambuf_iterator<char>());
  // After the name, which may hold spaces and stands in parentheses: from
  // the state (field 3) on; user and system time are fields 14 and 15.
  const std::size_t Close = All.rfind(')');
  if (Close == std::string::npos) return -1;
  std::istringstream Rest(All.substr(Close + 2));
  std::string Field;
  for (int I = 3; I < 14; ++I) Rest >> Field;
  unsigned long long User = 0, System = 0;
  Rest >> User >> System;
  return static_cast<double>(User + System) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
