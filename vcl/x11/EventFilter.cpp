#include "EventFilter.h"

// Xlib's interface for extensions: how an event read off the wire is made.
#include <X11/Xlibint.h>

namespace {

using TConvert = Bool (*)(Display*, XEvent*, xEvent*);
// Xlib's own conversions, by event type, which ours run first.
TConvert Converters[LASTEvent] = {};
bool (*Keeps)(const XEvent&) = nullptr;

Bool ConvertAndFilter(Display* Dpy, XEvent* Event, xEvent* Wire) {
  const int Type = Wire->u.u.type & 0x7F;
  if (!Converters[Type](Dpy, Event, Wire)) return False;
  return Keeps(*Event) ? True : False;
}

}  // namespace

void FilterEvents(Display* Dpy, bool (*Keep)(const XEvent&)) {
  Keeps = Keep;
  // 0 and 1 are errors and replies, never events.
  for (int Type = KeyPress; Type < LASTEvent; ++Type) {
    if (Type == GenericEvent) continue;
    const TConvert Previous = XESetWireToEvent(Dpy, Type, ConvertAndFilter);
    if (Previous != ConvertAndFilter) Converters[Type] = Previous;
  }
}
