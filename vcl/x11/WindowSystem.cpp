// The layer's window system on X: Xlib for windows and events, Xft for text.

#include "WindowSystem.h"

#include <unistd.h>

#include <cerrno>

#include "AtspiBridge.h"
#include "ButtonWindow.h"
#include "Connection.h"
#include "EventSources.h"
#include "Font.h"
#include "FormWindow.h"
#include "StdCtrls.h"

namespace {

bool IsInput(const XEvent& E) {
  switch (E.type) {
    case KeyPress: case KeyRelease: case ButtonPress: case ButtonRelease:
    case MotionNotify: case EnterNotify: case LeaveNotify:
      return true;
    default:
      return false;
  }
}

TForm* FormOf(TControl* C) {
  while (C->Parent()) C = C->Parent();
  return dynamic_cast<TForm*>(C);
}

}  // namespace

void WindowSystem::Open(const std::string& Title) {
  OpenServer(Title);
  StartAtspi();
}

void WindowSystem::Close() {
  StopAtspi();
  CloseServer();
}

bool WindowSystem::IsOpen() { return ServerIsOpen(); }

std::string WindowSystem::ExecutablePath() {
  char Path[4096];
  ssize_t N = readlink("/proc/self/exe", Path, sizeof Path - 1);
  if (N > 0) return std::string(Path, static_cast<std::size_t>(N));
  return program_invocation_name ? program_invocation_name : "";
}

// An X launcher states no show request.
TShowCommand WindowSystem::LauncherShowCommand() { return TShowCommand::Normal; }

int WindowSystem::ScreenPixelsPerInch() { return Server().PixelsPerInch(); }

int WindowSystem::TextHeight(const TFont& AFont) {
  TXFont& F = Server().Font(AFont);
  return F.Ascent() + F.Descent();
}

std::unique_ptr<TFormDriver> WindowSystem::CreateFormWindow(TForm& Form) {
  auto Driver = std::make_unique<TXFormWindow>(Form);
  // The font before the window can show: without one there is nothing to
  // show, and the server works on the window meanwhile.
  XFlush(Server().Dpy);
  Server().Font(Form.Font());
  return Driver;
}

std::unique_ptr<TWindowDriver> WindowSystem::CreateButtonWindow(TButton& Button) {
  auto* Parent = static_cast<TXFormWindow*>(static_cast<TForm*>(Button.Parent())->FormDriver());
  return std::make_unique<TXButtonWindow>(Button, Parent->Handle());
}

void WindowSystem::Check(const std::string& What) { Server().Check(What); }

void WindowSystem::HandleMessage() {
  TXConnection& S = Server();
  // The server's events and the other connections' together; XPending sends
  // what was drawn meanwhile.
  while (!XPending(S.Dpy)) WaitForInput(ConnectionNumber(S.Dpy));
  XEvent E;
  XNextEvent(S.Dpy, &E);
  TXWindow* Target = S.Find(E.xany.window);
  if (!Target) return;
  // While a modal form is up, the others see no input; keys go to the modal
  // form even when the window manager has focused another.
  TForm* Modal = Application.ModalForm();
  if (Modal && IsInput(E) && FormOf(&Target->Control()) != Modal) {
    if (E.type != KeyPress && E.type != KeyRelease) return;
    auto* ModalWindow = static_cast<TXFormWindow*>(Modal->FormDriver());
    if (!ModalWindow) return;
    Target = ModalWindow;
  }
  // The handler may close the form and so free Target: the sender is taken first.
  TControl& Sender = Target->Control();
  try {
    Target->HandleEvent(E);
  } catch (...) {
    Application.HandleCurrentException(&Sender);
  }
}
