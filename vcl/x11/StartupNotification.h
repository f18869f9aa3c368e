#pragma once
// The launcher's busy cursor: a launcher that sets DESKTOP_STARTUP_ID waits
// for the program to say that its window is up.

#include <X11/Xlib.h>

// Tells the desktop on screen ScreenNumber that the launch named by DESKTOP_STARTUP_ID is
// complete, and unsets the variable so that no child claims the launch again.
// Does nothing without the variable.
void CompleteStartupNotification(Display* Dpy, int ScreenNumber);
