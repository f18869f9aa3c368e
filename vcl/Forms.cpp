#include "Forms.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Description.h"
#include "Dialogs.h"
#include "Icon.h"
#include "Reader.h"
#include "Resources.h"
#include "StdCtrls.h"
#include "XConnection.h"
#include "x11/StartupNotification.h"

TApplication Application;

namespace {

struct TCharsetName {
  const char* Name;
  int Charset;
};
constexpr TCharsetName CharsetNames[] = {{"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2},
                                         {"RUSSIAN_CHARSET", 204}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255}};

TColor ColorValue(const TValue& V) {
  if (V.Kind == TValue::TKind::Integer) return static_cast<TColor>(V.Integer);
  TColor C;
  if (!IdentToColor(V.AsIdentifier(), C)) throw EReadError("unknown colour " + V.Text);
  return C;
}

unsigned StyleValue(const TValue& V) {
  if (V.Kind != TValue::TKind::Set) throw EReadError("expected a set of font styles, found " + V.Describe());
  static const std::pair<const char*, TFontStyle> Names[] = {
      {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
  unsigned Style = 0;
  for (const std::string& Member : V.Members) {
    bool Known = false;
    for (auto& [Name, Bit] : Names)
      if (Member == Name) {
        Style |= Bit;
        Known = true;
      }
    if (!Known) throw EReadError("unknown font style " + Member);
  }
  return Style;
}

int CharsetValue(const TValue& V) {
  if (V.Kind == TValue::TKind::Integer) return V.AsInteger();
  for (const TCharsetName& Entry : CharsetNames)
    if (V.AsIdentifier() == Entry.Name) return Entry.Charset;
  throw EReadError("unknown character set " + V.Text);
}

// The window manager's frame around a window, once it has said.
bool ReadFrameExtents(Window W, long Extents[4]) {
  TXConnection& S = Server();
  Atom Type;
  int Format;
  unsigned long Count, After;
  unsigned char* Data = nullptr;
  bool Ok = XGetWindowProperty(S.Dpy, W, S.A._NET_FRAME_EXTENTS, 0, 4, False, XA_CARDINAL, &Type, &Format, &Count,
                               &After, &Data) == Success &&
            Data && Format == 32 && Count == 4;
  if (Ok) std::memcpy(Extents, Data, 4 * sizeof(long));
  if (Data) XFree(Data);
  return Ok;
}

// Waits a little for the window manager's answer to a frame-extents request.
bool WaitForFrameExtents(Window W, long Extents[4]) {
  TXConnection& S = Server();
  using Clock = std::chrono::steady_clock;
  const auto Deadline = Clock::now() + std::chrono::milliseconds(500);
  XEvent E;
  for (;;) {
    while (XCheckTypedWindowEvent(S.Dpy, W, PropertyNotify, &E))
      if (E.xproperty.atom == S.A._NET_FRAME_EXTENTS) return ReadFrameExtents(W, Extents);
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
    if (Left <= 0) return ReadFrameExtents(W, Extents);
    pollfd Fd{ConnectionNumber(S.Dpy), POLLIN, 0};
    if (poll(&Fd, 1, static_cast<int>(Left)) < 0 && errno != EINTR) return false;
    XEventsQueued(S.Dpy, QueuedAfterReading);
  }
}

// Where the window manager is to put the window: Left and Top place the
// frame's corner, not the client area's.
void SetPlacementHints(Window W, int Left, int Top, int ClientWidth, int ClientHeight) {
  XSizeHints Size{};
  Size.flags = USPosition | USSize | PWinGravity;
  Size.x = Left;
  Size.y = Top;
  Size.width = ClientWidth;
  Size.height = ClientHeight;
  Size.win_gravity = NorthWestGravity;
  XSetWMNormalHints(Server().Dpy, W, &Size);
}

bool IsInput(const XEvent& E) {
  switch (E.type) {
    case KeyPress: case KeyRelease: case ButtonPress: case ButtonRelease:
    case MotionNotify: case EnterNotify: case LeaveNotify:
      return true;
    default:
      return false;
  }
}

// A held key repeats as a release and a press with the same time stamp.
bool IsAutoRepeat(const XKeyEvent& Release) {
  Display* Dpy = Release.display;
  if (!XEventsQueued(Dpy, QueuedAfterReading)) return false;
  XEvent Next;
  XPeekEvent(Dpy, &Next);
  return Next.type == KeyPress && Next.xkey.keycode == Release.keycode && Next.xkey.time == Release.time;
}

TForm* FormOf(TControl* C) {
  while (C->Parent()) C = C->Parent();
  return dynamic_cast<TForm*>(C);
}

std::string ExecutablePath() {
  char Path[4096];
  ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
  if (N > 0) return std::string(Path, static_cast<std::size_t>(N));
  return program_invocation_name ? program_invocation_name : "";
}

}  // namespace

// ---- the canvas -------------------------------------------------------------

void TFormCanvas::SetPixel(int X, int Y, TColor Color) {
  if (!Form.Handle()) throw EOutOfResources("Error creating window device context");
  if (X < 0 || Y < 0 || X >= Form.FClientWidth || Y >= Form.FClientHeight) return;
  TXConnection& S = Server();
  XSetForeground(S.Dpy, S.Gc, S.Pixel(Color));
  XDrawPoint(S.Dpy, Form.Handle(), S.Gc, X, Y);
}

TColor TFormCanvas::GetPixel(int X, int Y) {
  if (!Form.Handle()) throw EOutOfResources("Error creating window device context");
  if (X < 0 || Y < 0 || X >= Form.FClientWidth || Y >= Form.FClientHeight) return clBlack;
  TXConnection& S = Server();
  XImage* Image = XGetImage(S.Dpy, Form.Handle(), X, Y, 1, 1, AllPlanes, ZPixmap);
  if (!Image) return clBlack;
  unsigned long P = XGetPixel(Image, 0, 0);
  XDestroyImage(Image);
  XColor C{};
  C.pixel = P;
  XQueryColor(S.Dpy, S.Cmap, &C);
  return static_cast<TColor>((C.red >> 8) | ((C.green >> 8) << 8) | ((C.blue >> 8) << 16));
}

// ---- the form ---------------------------------------------------------------

TForm::TForm(TComponent* AOwner, std::string AClassName)
    : TControl(AOwner, std::move(AClassName)), Canvas(FCanvas), FCanvas(*this) {
  Width = 320;
  Height = 240;
  DefineProperty("Color", [this](const TValue& V) { Color = ColorValue(V); });
  DefineProperty("Font.Charset", [this](const TValue& V) { FormFont.Charset = CharsetValue(V); });
  DefineProperty("Font.Color", [this](const TValue& V) { FormFont.Color = ColorValue(V); });
  DefineProperty("Font.Height", [this](const TValue& V) { FormFont.Height = V.AsInteger(); });
  DefineProperty("Font.Name", [this](const TValue& V) { FormFont.Name = V.AsString(); });
  DefineProperty("Font.Style", [this](const TValue& V) { FormFont.Style = StyleValue(V); });
  DefineProperty("OldCreateOrder", [this](const TValue& V) { OldCreateOrder = V.AsBoolean(); });
  DefineProperty("PixelsPerInch", [this](const TValue& V) { PixelsPerInch = V.AsInteger(); });
  DefineProperty("TextHeight", [this](const TValue& V) { TextHeight = V.AsInteger(); });
}

TForm::~TForm() {
  // Owned controls go first, while the form's window still exists.
  while (!Components().empty()) delete Components().back();
  DestroyHandle();
}

void TForm::ReadDescription() {
  std::string Resource = ClassName();
  for (char& C : Resource) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  std::string_view Text;
  if (!FindResource(Resource, Text)) throw EReadError("no stored description " + Resource);
  try {
    ReadComponent(*this, ParseDescription(Text));
  } catch (const EReadError& E) {
    throw EReadError("description " + Resource + ", " + E.what());
  }
}

void TForm::ScaleToScreen() {
  int ScreenPpi = Server().PixelsPerInch();
  if (ScreenPpi == PixelsPerInch) return;
  FormFont.Height = ScaleFontHeight(FormFont.Height, ScreenPpi, PixelsPerInch);
  XftFont* F = Server().Font(FormFont);
  int NewTextHeight = F->ascent + F->descent;
  if (NewTextHeight != TextHeight) {
    for (TControl* C : Controls()) {
      C->Left = ScaleByTextHeight(C->Left, NewTextHeight, TextHeight);
      C->Top = ScaleByTextHeight(C->Top, NewTextHeight, TextHeight);
      C->Width = ScaleByTextHeight(C->Width, NewTextHeight, TextHeight);
      C->Height = ScaleByTextHeight(C->Height, NewTextHeight, TextHeight);
    }
    TextHeight = NewTextHeight;
  }
  PixelsPerInch = ScreenPpi;
}

unsigned long TForm::CreateWindow(unsigned long) {
  TXConnection& S = Server();
  XSetWindowAttributes A{};
  A.background_pixel = S.Pixel(Color);
  // Keep the contents on resize and let nothing else keep them: what the
  // server asks us to repaint is painted afresh, and the figure is gone there.
  A.bit_gravity = NorthWestGravity;
  A.backing_store = NotUseful;
  A.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                 PropertyChangeMask;
  Window W = XCreateWindow(S.Dpy, S.Root, Left, Top, static_cast<unsigned>(std::max(Width, 1)),
                           static_cast<unsigned>(std::max(Height, 1)), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWBitGravity | CWBackingStore | CWEventMask, &A);
  FClientWidth = Width;
  FClientHeight = Height;

  XStoreName(S.Dpy, W, Caption.c_str());
  S.SetUtf8Property(W, S.A._NET_WM_NAME, Caption);
  XSetIconName(S.Dpy, W, Application.Title.c_str());
  S.SetUtf8Property(W, S.A._NET_WM_ICON_NAME, Application.Title);
  XClassHint Class{const_cast<char*>(Application.Title.c_str()), const_cast<char*>(Application.Title.c_str())};
  XSetClassHint(S.Dpy, W, &Class);
  XSetWMProtocols(S.Dpy, W, &S.A.WM_DELETE_WINDOW, 1);

  SetPlacementHints(W, Left, Top, Width, Height);

  long Pid = getpid();
  XChangeProperty(S.Dpy, W, S.A._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&Pid),
                  1);
  std::string_view IconText;
  if (FindResource("MAINICON", IconText)) {
    std::vector<unsigned long> Data = IconProperty(ParseIcon(IconText));
    XChangeProperty(S.Dpy, W, S.A._NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(Data.data()), static_cast<int>(Data.size()));
  }

  // Ask for the frame now; the answer is read when the window is shown, so the
  // window manager works while we go on.
  if (S.WindowManagerSupports(S.A._NET_REQUEST_FRAME_EXTENTS)) {
    XEvent Request{};
    Request.xclient.type = ClientMessage;
    Request.xclient.window = W;
    Request.xclient.message_type = S.A._NET_REQUEST_FRAME_EXTENTS;
    Request.xclient.format = 32;
    XSendEvent(S.Dpy, S.Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &Request);
    FrameExtentsAsked = true;
  }
  return W;
}

void TForm::Map(TShowCommand Command) {
  CreateHandle();
  TXConnection& S = Server();
  Window W = Handle();
  if (FrameExtentsAsked) {
    FrameExtentsAsked = false;
    long Extents[4];
    // A window manager that has not answered yet will when it frames the window.
    if (WaitForFrameExtents(W, Extents))
      FitFrame(Extents);
    else
      FrameFitPending = true;
  }
  XWMHints Hints{};
  Hints.flags = InputHint | StateHint;
  Hints.input = True;
  Hints.initial_state = Command == TShowCommand::MinimizedNoActivate ? IconicState : NormalState;
  XSetWMHints(S.Dpy, W, &Hints);
  if (Command == TShowCommand::MinimizedNoActivate) {
    long Never = 0;  // a user time of zero asks not to be activated
    XChangeProperty(S.Dpy, W, S.A._NET_WM_USER_TIME, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&Never), 1);
  }
  if (Command == TShowCommand::Maximized) {
    Atom States[] = {S.A._NET_WM_STATE_MAXIMIZED_VERT, S.A._NET_WM_STATE_MAXIMIZED_HORZ};
    XChangeProperty(S.Dpy, W, S.A._NET_WM_STATE, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(States),
                    2);
  }
  XMapWindow(S.Dpy, W);
  if (Application.MainForm() == this) CompleteStartupNotification(S.Dpy, S.Screen);
  XFlush(S.Dpy);
  // Open the font while the server maps the window, not after it says so.
  S.Font(FormFont);
}

void TForm::FitFrame(const long Extents[4]) {
  const int FrameWidth = static_cast<int>(Extents[0] + Extents[1]);
  const int FrameHeight = static_cast<int>(Extents[2] + Extents[3]);
  if (SizeIsClientSize) {
    Width = FClientWidth + FrameWidth;
    Height = FClientHeight + FrameHeight;
    return;
  }
  TXConnection& S = Server();
  FClientWidth = std::max(1, Width - FrameWidth);
  FClientHeight = std::max(1, Height - FrameHeight);
  XResizeWindow(S.Dpy, Handle(), static_cast<unsigned>(FClientWidth), static_cast<unsigned>(FClientHeight));
  SetPlacementHints(Handle(), Left, Top, FClientWidth, FClientHeight);
}

void TForm::Show() { Map(TShowCommand::Normal); }

void TForm::Close() {
  if (Application.Modal == this)
    ModalResult = 2;
  else if (Application.MainForm() == this)
    Application.Terminate();
  else if (Handle())
    XUnmapWindow(Server().Dpy, Handle());
}

int TForm::ShowModal() {
  TForm* Outer = Application.Modal;
  Application.Modal = this;
  ModalResult = 0;
  try {
    Show();
    while (!ModalResult && !Application.Terminated) Application.HandleMessage();
  } catch (...) {
    Application.Modal = Outer;
    throw;
  }
  Application.Modal = Outer;
  if (Handle()) XUnmapWindow(Server().Dpy, Handle());
  return ModalResult;
}

TButton* TForm::FocusedButton() const {
  TButton* Best = nullptr;
  for (TControl* C : Controls())
    if (auto* B = dynamic_cast<TButton*>(C); B && B->TabOrder >= 0 && (!Best || B->TabOrder < Best->TabOrder)) Best = B;
  return Best;
}

void TForm::HandleEvent(const XEvent& E) {
  TXConnection& S = Server();
  switch (E.type) {
    case Expose:
      if (E.xexpose.count == 0) Paint();
      break;
    case PropertyNotify:
      if (FrameFitPending && E.xproperty.atom == S.A._NET_FRAME_EXTENTS) {
        FrameFitPending = false;
        long Extents[4];
        if (ReadFrameExtents(Handle(), Extents)) FitFrame(Extents);
      }
      break;
    case ConfigureNotify:
      FClientWidth = E.xconfigure.width;
      FClientHeight = E.xconfigure.height;
      break;
    case DestroyNotify:
      // Only another client destroys a window we still hold; the form is gone then.
      if (E.xdestroywindow.window != Handle()) break;
      HandleDestroyed();
      if (Application.MainForm() == this) Application.Terminate();
      if (Application.Modal == this) ModalResult = 2;
      break;
    case ClientMessage:
      if (E.xclient.message_type == S.A.WM_PROTOCOLS &&
          static_cast<Atom>(E.xclient.data.l[0]) == S.A.WM_DELETE_WINDOW)
        Close();
      break;
    case FocusIn:
    case FocusOut:
      if (E.xfocus.detail != NotifyInferior)
        if (TButton* B = FocusedButton()) B->SetFocused(E.type == FocusIn);
      break;
    case KeyPress:
    case KeyRelease: {
      TButton* B = FocusedButton();
      if (!B) break;
      KeySym Key = XLookupKeysym(const_cast<XKeyEvent*>(&E.xkey), 0);
      if (E.type == KeyRelease && IsAutoRepeat(E.xkey)) break;  // the key is still held
      if (Key == XK_space && E.type == KeyPress) {
        B->KeyHeld = true;
        B->SetDown(true);
      } else if (Key == XK_space && B->KeyHeld) {
        B->KeyHeld = false;
        B->SetDown(false);
        B->Click();
      } else if ((Key == XK_Return || Key == XK_KP_Enter) && E.type == KeyPress) {
        B->Click();
      }
      break;
    }
    default:
      break;
  }
}

// ---- the application ----------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr, "TApplication") {}

TApplication::~TApplication() {
  while (!Components().empty()) delete Components().back();
  CloseServer();
}

void TApplication::Initialize() {
  Title = TitleFromFileName(ExecutablePath());
  OpenServer();
}

void TApplication::AddForm(TForm& Form) {
  Form.ReadDescription();
  if (FMainForm) return;
  FMainForm = &Form;
  Form.ScaleToScreen();
  Form.CreateHandle();
  Server().Check("creating the window of " + Form.Name);
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Map(ShowCommand);
  while (!Terminated) HandleMessage();
}

void TApplication::HandleMessage() {
  XEvent E;
  XNextEvent(Server().Dpy, &E);
  Dispatch(E);
}

void TApplication::Dispatch(XEvent& E) {
  TControl* Target = Server().Find(E.xany.window);
  if (!Target) return;
  // While a modal form is up, the others see no input; keys go to the modal
  // form even when the window manager has focused another.
  if (Modal && IsInput(E) && FormOf(Target) != Modal) {
    if (E.type != KeyPress && E.type != KeyRelease) return;
    Target = Modal;
  }
  try {
    Target->HandleEvent(E);
  } catch (const std::exception& Error) {
    HandleException(Target, Error);
  } catch (...) {
    HandleException(Target, Exception("an unknown error"));
  }
}

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
  if (OnException)
    OnException(Sender, E);
  else
    ShowException(E);
}

void TApplication::ShowException(const std::exception& E) {
  if (!ServerIsOpen()) {
    std::fprintf(stderr, "%s: %s\n", Title.c_str(), E.what());
    return;
  }
  ShowErrorBox(Title, E.what());
}

// ---- rules ------------------------------------------------------------------

std::string TitleFromFileName(const std::string& Path) {
  std::string Name = Path.substr(Path.find_last_of('/') + 1);
  Name = Name.substr(0, Name.find('.'));
  for (std::size_t I = 1; I < Name.size(); ++I)
    Name[I] = static_cast<char>(std::tolower(static_cast<unsigned char>(Name[I])));
  return Name;
}

int ScaleFontHeight(int Height, int ScreenPixelsPerInch, int StoredPixelsPerInch) {
  if (StoredPixelsPerInch <= 0) return Height;
  return static_cast<int>(std::lround(static_cast<double>(Height) * ScreenPixelsPerInch / StoredPixelsPerInch));
}

int ScaleByTextHeight(int Value, int NewTextHeight, int StoredTextHeight) {
  if (StoredTextHeight <= 0) return Value;
  return static_cast<int>(std::lround(static_cast<double>(Value) * NewTextHeight / StoredTextHeight));
}
