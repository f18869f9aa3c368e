#include "StartupNotification.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The value quoted, so that spaces, quotes and backslashes in an ID survive.
std::string Quoted(const char* Value) {
  std::string Out = "\"";
  for (const char* C = Value; *C; ++C) {
    if (*C == '"' || *C == '\\') Out += '\\';
    Out += *C;
  }
  return Out + '"';
}

}  // namespace

void CompleteStartupNotification(Display* Dpy, int ScreenNumber) {
  const char* Id = std::getenv("DESKTOP_STARTUP_ID");
  if (!Id) return;
  // The terminating nul is part of the message: it marks its end.
  const std::string Message = "remove: ID=" + Quoted(Id);
  unsetenv("DESKTOP_STARTUP_ID");

  const Window Root = RootWindow(Dpy, ScreenNumber);
  // The message is known by a window of its own; it need not be mapped.
  XSetWindowAttributes A{};
  A.override_redirect = True;
  const Window Sender = XCreateWindow(Dpy, Root, -100, -100, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                      CWOverrideRedirect, &A);
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.display = Dpy;
  E.xclient.window = Sender;
  E.xclient.format = 8;
  E.xclient.message_type = XInternAtom(Dpy, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom More = XInternAtom(Dpy, "_NET_STARTUP_INFO", False);
  const std::size_t Size = Message.size() + 1;
  for (std::size_t At = 0; At < Size; At += sizeof E.xclient.data.b) {
    std::memset(E.xclient.data.b, 0, sizeof E.xclient.data.b);
    std::memcpy(E.xclient.data.b, Message.c_str() + At, std::min(sizeof E.xclient.data.b, Size - At));
    XSendEvent(Dpy, Root, False, PropertyChangeMask, &E);
    E.xclient.message_type = More;
  }
  XDestroyWindow(Dpy, Sender);
  XFlush(Dpy);
}
