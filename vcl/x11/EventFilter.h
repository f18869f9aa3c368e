#pragma once
// Which of the server's events Xlib queues. Xlib takes in all that waits on
// the connection whenever it reads, so events the program would only pass
// over are dropped as they are read, before they take any memory: a flood of
// them costs its reading, and no more.

#include <X11/Xlib.h>

// From now on Keep(Event) is asked of every core event as Xlib reads it, and
// the event is queued only when it answers true. One display at a time.
void FilterEvents(Display* Dpy, bool (*Keep)(const XEvent& Event));
