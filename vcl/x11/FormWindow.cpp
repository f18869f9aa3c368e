#include "FormWindow.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Application.h"
#include "AtspiBridge.h"
#include "ButtonWindow.h"
#include "Connection.h"
#include "IconProperty.h"
#include "XPainter.h"
#include "XWindowSystem.h"
#include "Resources.h"
#include "StartupNotification.h"
#include "StdCtrls.h"

namespace {

// The window manager's frame around a window, once it has said; a frame no
// screen could hold is no answer.
bool ReadFrameExtents(TXConnection& S, Window W, long Extents[4]) {
  std::vector<long> Items = S.Property32(W, S.A._NET_FRAME_EXTENTS, XA_CARDINAL, 4);
  if (Items.size() != 4) return false;
  std::copy(Items.begin(), Items.end(), Extents);
  const long Width = DisplayWidth(S.Dpy, S.Screen), Height = DisplayHeight(S.Dpy, S.Screen);
  auto Within = [](long A, long B, long Room) { return A >= 0 && B >= 0 && A < Room && B < Room && A + B < Room; };
  return Within(Extents[0], Extents[1], Width) && Within(Extents[2], Extents[3], Height);
}

// A frame that would leave less client area than the form's controls need is
// no answer either: the button and the figure would be lost under it.
bool LeavesRoomForControls(const TForm& Form, const long Extents[4]) {
  if (Form.SizeIsClientSize) return true;  // the frame is added to the client
  long Right = 1, Bottom = 1;
  for (const TControl* C : Form.Controls()) {
    Right = std::max(Right, static_cast<long>(C->Left) + C->Width);
    Bottom = std::max(Bottom, static_cast<long>(C->Top) + C->Height);
  }
  return Form.Width - Extents[0] - Extents[1] >= Right && Form.Height - Extents[2] - Extents[3] >= Bottom;
}

// Another client manages the top-level windows: only a window manager takes
// the root's redirect.
bool WindowManagerRuns(TXConnection& S) {
  XWindowAttributes Root;
  return XGetWindowAttributes(S.Dpy, S.Root, &Root) && (Root.all_event_masks & SubstructureRedirectMask);
}

// Where the window manager is to put the window: Left and Top place the
// frame's corner, not the client area's.
void SetPlacementHints(TXConnection& S, Window W, int Left, int Top, int ClientWidth, int ClientHeight) {
  XSizeHints Size{};
  Size.flags = USPosition | USSize | PWinGravity;
  Size.x = Left;
  Size.y = Top;
  Size.width = ClientWidth;
  Size.height = ClientHeight;
  Size.win_gravity = NorthWestGravity;
  XSetWMNormalHints(S.Dpy, W, &Size);
}

// Where the server cannot report a held key's repeats as presses alone, it
// sends a release and a press for each: the server's own key state tells
// whether the key is still down when a release is read, however late.
bool StillDown(const XKeyEvent& Release) {
  char Keys[32];
  XQueryKeymap(Release.display, Keys);
  return (Keys[Release.keycode / 8] >> (Release.keycode % 8)) & 1;
}

// The key as a reader's listener takes it: its text where it types one,
// else its keysym's name.
TReaderKey ReaderKey(const XKeyEvent& E) {
  TReaderKey R;
  char Text[32];
  KeySym Sym = NoSymbol;
  const int Length = XLookupString(const_cast<XKeyEvent*>(&E), Text, sizeof Text - 1, &Sym, nullptr);
  R.Pressed = E.type == KeyPress;
  R.Symbol = static_cast<std::uint32_t>(Sym);
  R.Code = E.keycode;
  R.Modifiers = E.state;
  R.Time = static_cast<std::uint32_t>(E.time);
  R.IsText = Length > 0 && static_cast<unsigned char>(Text[0]) >= 0x20 && Text[0] != 0x7F;
  if (R.IsText) {
    R.Text.assign(Text, static_cast<std::size_t>(Length));
  } else if (const char* Name = XKeysymToString(Sym)) {
    R.Text = Name;
  }
  return R;
}

TKey KeyOf(KeySym Key) {
  switch (Key) {
    case XK_space: return TKey::Space;
    case XK_Return: case XK_KP_Enter: return TKey::Enter;
    case XK_Escape: return TKey::Escape;
    default: return TKey::Other;
  }
}

}  // namespace

TXFormWindow::TXFormWindow(TXWindowSystem& ASystem, TXConnection& Connection, TForm& AForm, TXFormWindow* Owner)
    : TXWindow(Connection), System(ASystem), Form(AForm), StandsForApplication(!Owner) {
  if (Form.BorderStyle == TFormBorderStyle::bsDialog) {
    // Centred over its owner, or the screen when there is none.
    int CentreX = DisplayWidth(C.Dpy, C.Screen) / 2, CentreY = DisplayHeight(C.Dpy, C.Screen) / 2;
    if (Owner && Owner->W) {
      Window Child;
      int X, Y;
      XTranslateCoordinates(C.Dpy, Owner->W, C.Root, 0, 0, &X, &Y, &Child);
      CentreX = X + Owner->ClientWidth() / 2;
      CentreY = Y + Owner->ClientHeight() / 2;
    }
    Form.Left = CentreX - Form.Width / 2;
    Form.Top = CentreY - Form.Height / 2;
  }
  XSetWindowAttributes A{};
  A.background_pixel = C.Pixel(Form.Color);
  // Keep the contents on resize and let nothing else keep them: what the
  // server asks us to repaint is painted afresh, and the figure is gone there.
  A.bit_gravity = NorthWestGravity;
  A.backing_store = NotUseful;
  A.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                 PropertyChangeMask;
  Adopt(XCreateWindow(C.Dpy, C.Root, Form.Left, Form.Top, static_cast<unsigned>(std::max(Form.Width, 1)),
                      static_cast<unsigned>(std::max(Form.Height, 1)), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWBitGravity | CWBackingStore | CWEventMask, &A));
  FClientWidth = Form.Width;
  FClientHeight = Form.Height;

  const std::string& Title = Application.Title;
  XStoreName(C.Dpy, W, Form.Caption.c_str());
  C.SetUtf8Property(W, C.A._NET_WM_NAME, Form.Caption);
  XSetIconName(C.Dpy, W, Title.c_str());
  C.SetUtf8Property(W, C.A._NET_WM_ICON_NAME, Title);
  XClassHint Class{const_cast<char*>(Title.c_str()), const_cast<char*>(Title.c_str())};
  XSetClassHint(C.Dpy, W, &Class);
  XSetWMProtocols(C.Dpy, W, &C.A.WM_DELETE_WINDOW, 1);

  SetPlacementHints(C, W, Form.Left, Form.Top, Form.Width, Form.Height);

  // A process id means something only with the machine it runs on.
  char Host[256] = {};
  if (gethostname(Host, sizeof Host - 1) == 0 && Host[0]) {
    char* Names[] = {Host};
    XTextProperty Machine{};
    if (XStringListToTextProperty(Names, 1, &Machine)) {
      XSetWMClientMachine(C.Dpy, W, &Machine);
      XFree(Machine.value);
      long Pid = getpid();
      XChangeProperty(C.Dpy, W, C.A._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&Pid), 1);
    }
  }
  // The launch this window answers, for the window manager's focus rules;
  // before the window maps, which ends the launch and unsets the variable.
  if (const char* Launch = std::getenv("DESKTOP_STARTUP_ID"); Launch && *Launch)
    C.SetUtf8Property(W, XInternAtom(C.Dpy, "_NET_STARTUP_ID", False), Launch);
  std::string_view IconText;
  if (FindBuiltIn("MAINICON", IconText)) {
    std::vector<unsigned long> Data = IconProperty(ParseIcon(IconText));
    XChangeProperty(C.Dpy, W, C.A._NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(Data.data()), static_cast<int>(Data.size()));
  }

  // Ask for the frame now, and fit to it whenever it comes: some window
  // managers answer at once, some only once the window is mapped, some set it
  // unasked, and some do not say that they take the request.
  if (Form.BorderStyle == TFormBorderStyle::bsDialog) MakeDialog(Owner);

  // Where no window manager runs, the request reaches nobody. Asked after it,
  // the question answers for every request before, which the window's
  // creation then need not wait for again.
  XEvent Request{};
  Request.xclient.type = ClientMessage;
  Request.xclient.window = W;
  Request.xclient.message_type = C.A._NET_REQUEST_FRAME_EXTENTS;
  Request.xclient.format = 32;
  XSendEvent(C.Dpy, C.Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &Request);
  FrameFitPending = WindowManagerRuns(C);
}

TXFormWindow::~TXFormWindow() { System.Forget(*this); }

TControl& TXFormWindow::Control() const { return Form; }

std::unique_ptr<TWindowDriver> TXFormWindow::CreateButton(TButton& Button) {
  return std::make_unique<TXButtonWindow>(C, Button, Form, W);
}

void TXFormWindow::MakeDialog(const TXFormWindow* Owner) {
  if (Owner && Owner->W) XSetTransientForHint(C.Dpy, W, Owner->W);
  XChangeProperty(C.Dpy, W, C.A._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&C.A._NET_WM_WINDOW_TYPE_DIALOG), 1);
  FixDialogSize();
}

void TXFormWindow::FixDialogSize() {
  XSizeHints Size{};
  Size.flags = USPosition | PMinSize | PMaxSize | PWinGravity;
  Size.x = Form.Left;
  Size.y = Form.Top;
  Size.min_width = Size.max_width = FClientWidth;
  Size.min_height = Size.max_height = FClientHeight;
  Size.win_gravity = CenterGravity;
  XSetWMNormalHints(C.Dpy, W, &Size);
}

int TXFormWindow::PixelsPerInch() const { return C.PixelsPerInch(); }

void TXFormWindow::DensityChanged() { Form.DensityChanged(PixelsPerInch()); }

// The font is opened before anything draws with it; the whole client area is
// cleared to the background, and the server's exposures have it painted.
void TXFormWindow::Refitted() {
  C.Font(Form.Font());
  if (Form.SizeIsClientSize && (Form.Width != FClientWidth || Form.Height != FClientHeight)) {
    FClientWidth = std::max(Form.Width, 1);
    FClientHeight = std::max(Form.Height, 1);
    if (Form.BorderStyle == TFormBorderStyle::bsDialog) FixDialogSize();
    XResizeWindow(C.Dpy, W, static_cast<unsigned>(FClientWidth), static_cast<unsigned>(FClientHeight));
    Form.Width = FClientWidth + FrameWidth;
    Form.Height = FClientHeight + FrameHeight;
  }
  XClearArea(C.Dpy, W, 0, 0, 0, 0, True);
}

// The server paints the new background and exposes the client area, which
// tells the form as any repaint does.
void TXFormWindow::PaletteChanged() {
  if (!W) return;
  XSetWindowBackground(C.Dpy, W, C.Pixel(Form.Color));
  XClearArea(C.Dpy, W, 0, 0, 0, 0, True);
}

void TXFormWindow::Show(TShowCommand Command) {
  XWMHints Hints{};
  Hints.flags = InputHint | StateHint;
  Hints.input = True;
  Hints.initial_state = Command == TShowCommand::MinimizedNoActivate ? IconicState : NormalState;
  XSetWMHints(C.Dpy, W, &Hints);
  if (Command == TShowCommand::MinimizedNoActivate) {
    long Never = 0;  // a user time of zero asks not to be activated
    XChangeProperty(C.Dpy, W, C.A._NET_WM_USER_TIME, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&Never), 1);
  }
  if (Command == TShowCommand::Maximized) {
    Atom States[] = {C.A._NET_WM_STATE_MAXIMIZED_VERT, C.A._NET_WM_STATE_MAXIMIZED_HORZ};
    XChangeProperty(C.Dpy, W, C.A._NET_WM_STATE, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(States),
                    2);
  }
  XMapWindow(C.Dpy, W);
  if (StandsForApplication) CompleteStartupNotification(C.Dpy, C.Screen);
  C.Shown();
}

void TXFormWindow::Hide() { XUnmapWindow(C.Dpy, W); }

void TXFormWindow::FitFrame(const long Extents[4]) {
  FrameWidth = static_cast<int>(Extents[0] + Extents[1]);
  FrameHeight = static_cast<int>(Extents[2] + Extents[3]);
  if (Form.SizeIsClientSize) {
    Form.Width = FClientWidth + FrameWidth;
    Form.Height = FClientHeight + FrameHeight;
    return;
  }
  FClientWidth = std::max(1, Form.Width - FrameWidth);
  FClientHeight = std::max(1, Form.Height - FrameHeight);
  XResizeWindow(C.Dpy, W, static_cast<unsigned>(FClientWidth), static_cast<unsigned>(FClientHeight));
  SetPlacementHints(C, W, Form.Left, Form.Top, FClientWidth, FClientHeight);
}

void TXFormWindow::ClientOrigin(int& X, int& Y) {
  Window Child;
  X = Y = 0;
  XTranslateCoordinates(C.Dpy, W, C.Root, 0, 0, &X, &Y, &Child);
}

bool TXFormWindow::FrameExtents(int& Left, int& Right, int& Top, int& Bottom) {
  long E[4] = {};
  if (!ReadFrameExtents(C, W, E)) return false;
  Left = static_cast<int>(E[0]);
  Right = static_cast<int>(E[1]);
  Top = static_cast<int>(E[2]);
  Bottom = static_cast<int>(E[3]);
  return true;
}

// A window manager is asked as a pager asks, for the user (a reader acts for
// its user); without one the focus is ours to set.
void TXFormWindow::Activate() {
  XWindowAttributes A;
  if (!XGetWindowAttributes(C.Dpy, W, &A) || A.map_state != IsViewable) return;
  if (WindowManagerRuns(C)) {
    XEvent Request{};
    Request.xclient.type = ClientMessage;
    Request.xclient.window = W;
    Request.xclient.message_type = XInternAtom(C.Dpy, "_NET_ACTIVE_WINDOW", False);
    Request.xclient.format = 32;
    Request.xclient.data.l[0] = 2;
    Request.xclient.data.l[1] = CurrentTime;
    XSendEvent(C.Dpy, C.Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &Request);
  } else {
    XSetInputFocus(C.Dpy, W, RevertToParent, CurrentTime);
  }
  XFlush(C.Dpy);
}

void TXFormWindow::SetPixel(int X, int Y, TColor Color) {
  if (!Contains(X, Y)) return;
  XSetForeground(C.Dpy, C.Gc, C.Pixel(Color));
  XDrawPoint(C.Dpy, W, C.Gc, X, Y);
}

TColor TXFormWindow::GetPixel(int X, int Y) {
  if (!Contains(X, Y)) return clBlack;
  XImage* Image = XGetImage(C.Dpy, W, X, Y, 1, 1, AllPlanes, ZPixmap);
  if (!Image) return clBlack;
  unsigned long P = XGetPixel(Image, 0, 0);
  XDestroyImage(Image);
  XColor Color{};
  Color.pixel = P;
  XQueryColor(C.Dpy, C.Cmap, &Color);
  return static_cast<TColor>((Color.red >> 8) | ((Color.green >> 8) << 8) | ((Color.blue >> 8) << 16));
}

void TXFormWindow::HandleEvent(const XEvent& E) {
  switch (E.type) {
    case Expose:
      Form.ClientErased(E.xexpose.x, E.xexpose.y, E.xexpose.width, E.xexpose.height, E.xexpose.count > 0);
      if (E.xexpose.count == 0) {
        TXPainter Painter(C, W);
        Form.Paint(Painter);
      }
      break;
    case PropertyNotify:
      if (FrameFitPending && E.xproperty.atom == C.A._NET_FRAME_EXTENTS) {
        long Extents[4] = {};
        if (ReadFrameExtents(C, W, Extents) && LeavesRoomForControls(Form, Extents)) {
          FrameFitPending = false;
          FitFrame(Extents);
        }
      }
      break;
    case ConfigureNotify:
      // Any client may send one; only the server's own tell the real size.
      if (E.xconfigure.send_event) break;
      // Resized before any frame was stated: the size is the user's now, and
      // a frame stated later (another window manager taking over) keeps it.
      if (E.xconfigure.width != FClientWidth || E.xconfigure.height != FClientHeight) FrameFitPending = false;
      FClientWidth = E.xconfigure.width;
      FClientHeight = E.xconfigure.height;
      break;
    case DestroyNotify:
      // Only another client destroys a window we still hold. The form lets go
      // of this driver then, so nothing here may be touched after.
      if (E.xdestroywindow.window == W) Form.WindowDestroyed();
      break;
    case ClientMessage:
      if (E.xclient.message_type == C.A.WM_PROTOCOLS &&
          static_cast<Atom>(E.xclient.data.l[0]) == C.A.WM_DELETE_WINDOW)
        Form.Close();
      break;
    case FocusIn:
    case FocusOut:
      if (E.xfocus.detail != NotifyInferior) {
        Application.DispatchInput(Form, {E.type == FocusIn ? TInputKind::FocusGained : TInputKind::FocusLost});
      }
      break;
    case UnmapNotify:
      // Unmapped, the window loses the pointer and the keyboard: their releases come elsewhere.
      if (E.xunmap.window == W) {
        Application.DispatchInput(Form, {TInputKind::PointerLost});
        Application.DispatchInput(Form, {TInputKind::FocusLost});
      }
      break;
    case KeyPress:
    case KeyRelease:
      Key(E.xkey);
      break;
    default:
      break;
  }
}

void TXFormWindow::Key(const XKeyEvent& E) {
  const TKey Key = KeyOf(XLookupKeysym(const_cast<XKeyEvent*>(&E), 0));
  // A repeat's release, which the window does not see either, is not offered.
  if (E.type == KeyRelease && !C.DetectableAutoRepeat && StillDown(E)) return;
  if (System.OfferKeyToReader(ReaderKey(E))) return;
  Application.DispatchInput(Form, {E.type == KeyPress ? TInputKind::KeyDown : TInputKind::KeyUp, 0, 0, Key});
}
