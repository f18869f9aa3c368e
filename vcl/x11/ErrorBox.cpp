// The application's error box on X: a form of our own with a stop sign, the
// message and an OK button that Enter, Space and Escape also press.

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <sstream>
#include <vector>

#include "Connection.h"
#include "Font.h"
#include "FormWindow.h"
#include "StdCtrls.h"

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int Gap = 12;
constexpr TColor StopRed = 0x0000C0;

Window WindowOf(const TForm& Form) {
  auto* Driver = static_cast<TXFormWindow*>(Form.FormDriver());
  return Driver ? Driver->Handle() : 0;
}

class TErrorBox : public TForm {
public:
  TErrorBox(const std::string& Title, const std::string& Message) : TForm(nullptr) {
    Caption = Title;
    SizeIsClientSize = true;
    std::istringstream In(Message);
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    if (Lines.empty()) Lines.emplace_back();

    TXFont& F = Server().Font(Font());
    LineHeight = F.Ascent() + F.Descent();
    int TextWidth = 0;
    for (const std::string& Line : Lines) TextWidth = std::max(TextWidth, F.TextWidth(Line));
    int TextBlock = std::max(IconSize, LineHeight * static_cast<int>(Lines.size()));
    Width = std::max(Margin + IconSize + Gap + TextWidth + Margin, 200);
    Height = Margin + TextBlock + Gap + 25 + Margin;

    auto* OK = new TButton(this);
    OK->Caption = "OK";
    OK->TabOrder = 0;
    OK->Cancel = true;
    OK->Left = (Width - OK->Width) / 2;
    OK->Top = Height - Margin - OK->Height;
    OK->OnClick = [this](TObject*) { ModalResult = 1; };
    OK->SetParent(this);
    PlaceOverMainForm();
  }

  void Paint() override {
    TXConnection& S = Server();
    Window W = WindowOf(*this);
    // The stop sign: a red disc with a white cross.
    XSetForeground(S.Dpy, S.Gc, S.Pixel(StopRed));
    XFillArc(S.Dpy, W, S.Gc, Margin, Margin, IconSize, IconSize, 0, 360 * 64);
    XSetForeground(S.Dpy, S.Gc, S.Pixel(clWhite));
    XSetLineAttributes(S.Dpy, S.Gc, 3, LineSolid, CapButt, JoinMiter);
    constexpr int In = 10;
    XDrawLine(S.Dpy, W, S.Gc, Margin + In, Margin + In, Margin + IconSize - In, Margin + IconSize - In);
    XDrawLine(S.Dpy, W, S.Gc, Margin + IconSize - In, Margin + In, Margin + In, Margin + IconSize - In);
    XSetLineAttributes(S.Dpy, S.Gc, 0, LineSolid, CapButt, JoinMiter);

    TXFont& F = S.Font(Font());
    XftDraw* Draw = XftDrawCreate(S.Dpy, W, S.Vis, S.Cmap);
    int TextTop = Margin + std::max(0, (IconSize - LineHeight * static_cast<int>(Lines.size())) / 2);
    for (std::size_t I = 0; I < Lines.size(); ++I)
      F.Draw(Draw, S.TextColor(Font().Color), Margin + IconSize + Gap,
             TextTop + static_cast<int>(I) * LineHeight + F.Ascent(), Lines[I]);
    XftDrawDestroy(Draw);
  }

private:
  // Centred over the main form, or the screen when there is none.
  void PlaceOverMainForm() {
    TXConnection& S = Server();
    int CentreX = DisplayWidth(S.Dpy, S.Screen) / 2, CentreY = DisplayHeight(S.Dpy, S.Screen) / 2;
    TForm* Main = Application.MainForm();
    if (Window MainWindow = Main ? WindowOf(*Main) : 0) {
      Window Child;
      int X, Y;
      XTranslateCoordinates(S.Dpy, MainWindow, S.Root, 0, 0, &X, &Y, &Child);
      CentreX = X + Main->ClientWidth() / 2;
      CentreY = Y + Main->ClientHeight() / 2;
    }
    Left = CentreX - Width / 2;
    Top = CentreY - Height / 2;
  }

  std::vector<std::string> Lines;
  int LineHeight = 13;
};

}  // namespace

void WindowSystem::ShowErrorBox(const std::string& Title, const std::string& Message) {
  TErrorBox Box(Title, Message);
  Box.CreateHandle();
  TXConnection& S = Server();
  Window W = WindowOf(Box);
  if (TForm* Main = Application.MainForm(); Main && WindowOf(*Main)) XSetTransientForHint(S.Dpy, W, WindowOf(*Main));
  XChangeProperty(S.Dpy, W, S.A._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&S.A._NET_WM_WINDOW_TYPE_DIALOG), 1);
  // A box of fixed size.
  XSizeHints Size{};
  Size.flags = USPosition | PMinSize | PMaxSize | PWinGravity;
  Size.x = Box.Left;
  Size.y = Box.Top;
  Size.min_width = Size.max_width = Box.Width;
  Size.min_height = Size.max_height = Box.Height;
  Size.win_gravity = CenterGravity;
  XSetWMNormalHints(S.Dpy, W, &Size);
  Box.ShowModal();
}

// A program on X keeps to its one line on standard error, which its session
// keeps; a box would hold the exit back where no one may be looking.
void WindowSystem::ShowFatalError(const std::string&, const std::string&) {}
