#pragma once
// What the kernel says of a process a test started: its memory and its time.

#include <sys/types.h>

// A field of /proc/PID/status in KiB ("VmRSS" resident now, "VmHWM" its
// peak); -1 when there is none.
long StatusKiB(pid_t Pid, const char* Field);

// The CPU time it has used so far, user and system, in seconds.
double CpuSeconds(pid_t Pid);
