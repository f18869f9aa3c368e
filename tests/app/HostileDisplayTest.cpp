// The program against another client of its display, here the test's own
// connection: events sent in the server's name, floods of them, and a flood
// of changes to the resources on the root. The program must go on, answer a
// press, stay small and not spin.

#include <X11/Xatom.h>

#include "ProcessStatus.h"
#include "ScreenTest.h"

namespace {

class HostileDisplay : public TScreenFixture {
protected:
  void SetUp() override { StartScreen(TWindowManager::Bare); }

  // An event in the server's name, as any client may send one.
  void Send(Window W, XEvent E) {
    XSendEvent(Screen->Dpy(), W, False, StructureNotifyMask | ExposureMask | FocusChangeMask, &E);
  }
  void SetResources(const std::string& Text) {
    XChangeProperty(Screen->Dpy(), DefaultRootWindow(Screen->Dpy()), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Text.data()),
                    static_cast<int>(Text.size()));
    XSync(Screen->Dpy(), False);
  }
};

// For W: the window it is about, or the window it went to where the kind
// names both (the first field of each kind's own).
XEvent Event(int Type, Window W) {
  XEvent E{};
  E.type = Type;
  E.xany.window = W;
  return E;
}

// Each of these only the server may say; sent by another client, they change
// nothing: the window stays, shown and of its size, and a press plots.
TEST_F(HostileDisplay, EventsSentInTheServersNameAreNotBelieved) {
  TFormOnScreen F = Open({PARABOLA_PATH}, "Form1");
  const TRect Before = ClientArea(F);
  for (int Type : {DestroyNotify, UnmapNotify, MapNotify, ReparentNotify, FocusOut, FocusIn, Expose}) {
    SCOPED_TRACE(Type);
    XEvent E = Event(Type, F.Client);
    // Each kind names the window in fields of its own.
    switch (Type) {
      case DestroyNotify: E.xdestroywindow.window = F.Client; break;
      case UnmapNotify: E.xunmap.window = F.Client; break;
      case MapNotify: E.xmap.window = F.Client; break;
      case ReparentNotify:
        E.xreparent.window = F.Client;
        E.xreparent.parent = DefaultRootWindow(Screen->Dpy());
        break;
      case Expose: E.xexpose.width = E.xexpose.height = 10000; break;
      default: E.xfocus.detail = NotifyAncestor; break;
    }
    Send(F.Client, E);
    XSync(Screen->Dpy(), False);
    EXPECT_TRUE(F.Process->Running());
  }
  XEvent Configure = Event(ConfigureNotify, F.Client);
  Configure.xconfigure.window = F.Client;
  Configure.xconfigure.width = Configure.xconfigure.height = 1;
  Send(F.Client, Configure);
  XSync(Screen->Dpy(), False);
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_TRUE(F.Process->Running());
  EXPECT_EQ(ClientArea(F), Before);
  EXPECT_EQ(CloseAndWait(F), 0);
  EXPECT_EQ(F.Process->Stderr(), "");
}

// A million events of kinds the program passes over, sent as fast as the
// server takes them: the program's memory stays small (the plain build's, as
// sanitizers keep freed memory back), and a press after them plots.
TEST_F(HostileDisplay, AFloodOfSentEventsLeavesMemorySmall) {
  if (ProgramsWrapped()) GTEST_SKIP() << "measured on the plain build, not under the memory checker";
  TFormOnScreen F = Open({PLAIN_PARABOLA_PATH}, "Form1");
  XEvent Configure = Event(ConfigureNotify, F.Client);
  Configure.xconfigure.window = F.Client;
  Configure.xconfigure.width = Configure.xconfigure.height = 1;
  const XEvent Exposed = Event(Expose, F.Client);
  for (int I = 0; I < 500000; ++I) {
    Send(F.Client, Configure);
    Send(F.Client, Exposed);
  }
  XSync(Screen->Dpy(), False);
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  const long Peak = StatusKiB(F.Process->Pid(), "VmHWM");
  RecordProperty("PeakResidentKiBAfterFlood", std::to_string(Peak));
  EXPECT_LT(Peak, 60 * 1024);
}

// A megabyte of resources, then thousands of appends of nothing to them, as
// fast as the server takes them: the program reads them once or a few times,
// not once each, and answers a press after them.
TEST_F(HostileDisplay, AFloodOfResourceChangesCostsLittleTime) {
  if (ProgramsWrapped()) GTEST_SKIP() << "timed on the plain build, not under the memory checker";
  std::string Resources;
  for (int I = 0; Resources.size() < (1u << 20); ++I) Resources += "Program" + std::to_string(I) + ".value:\tx\n";
  Resources += "Xft.dpi:\t96\n";
  SetResources(Resources);
  TFormOnScreen F = Open({PLAIN_PARABOLA_PATH}, "Form1");
  const double Before = CpuSeconds(F.Process->Pid());
  Display* Dpy = Screen->Dpy();
  const unsigned char Nothing = 0;
  for (int I = 0; I < 5000; ++I)
    XChangeProperty(Dpy, DefaultRootWindow(Dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeAppend, &Nothing, 0);
  XSync(Dpy, False);
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  const double Spent = CpuSeconds(F.Process->Pid()) - Before;
  RecordProperty("CpuSecondsForFlood", std::to_string(Spent));
  EXPECT_LT(Spent, 2.0);
}

}  // namespace
