#include "Dialogs.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <sstream>
#include <vector>

#include "Forms.h"
#include "StdCtrls.h"
#include "XConnection.h"

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int Gap = 12;
constexpr TColor StopRed = 0x0000C0;

class TErrorBox : public TForm {
public:
  TErrorBox(const std::string& Title, const std::string& Message) : TForm(nullptr) {
    Caption = Title;
    SizeIsClientSize = true;
    std::istringstream In(Message);
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    if (Lines.empty()) Lines.emplace_back();

    TXConnection& S = Server();
    XftFont* F = S.Font(Font());
    LineHeight = F->ascent + F->descent;
    int TextWidth = 0;
    for (const std::string& Line : Lines) {
      XGlyphInfo Extents;
      XftTextExtentsUtf8(S.Dpy, F, reinterpret_cast<const FcChar8*>(Line.data()), static_cast<int>(Line.size()),
                         &Extents);
      TextWidth = std::max(TextWidth, static_cast<int>(Extents.xOff));
    }
    int TextBlock = std::max(IconSize, LineHeight * static_cast<int>(Lines.size()));
    Width = std::max(Margin + IconSize + Gap + TextWidth + Margin, 200);
    Height = Margin + TextBlock + Gap + 25 + Margin;

    OK = new TButton(this);
    OK->Caption = "OK";
    OK->TabOrder = 0;
    OK->Left = (Width - OK->Width) / 2;
    OK->Top = Height - Margin - OK->Height;
    OK->OnClick = [this](TObject*) { ModalResult = 1; };
    OK->SetParent(this);
    PlaceOverMainForm();
  }

protected:
  void HandleEvent(const XEvent& E) override {
    if (E.type == KeyPress && XLookupKeysym(const_cast<XKeyEvent*>(&E.xkey), 0) == XK_Escape)
      OK->Click();
    else
      TForm::HandleEvent(E);
  }

  void Paint() override {
    TXConnection& S = Server();
    Window W = Handle();
    // The stop sign: a red disc with a white cross.
    XSetForeground(S.Dpy, S.Gc, S.Pixel(StopRed));
    XFillArc(S.Dpy, W, S.Gc, Margin, Margin, IconSize, IconSize, 0, 360 * 64);
    XSetForeground(S.Dpy, S.Gc, S.Pixel(clWhite));
    XSetLineAttributes(S.Dpy, S.Gc, 3, LineSolid, CapButt, JoinMiter);
    constexpr int In = 10;
    XDrawLine(S.Dpy, W, S.Gc, Margin + In, Margin + In, Margin + IconSize - In, Margin + IconSize - In);
    XDrawLine(S.Dpy, W, S.Gc, Margin + IconSize - In, Margin + In, Margin + In, Margin + IconSize - In);
    XSetLineAttributes(S.Dpy, S.Gc, 0, LineSolid, CapButt, JoinMiter);

    XftFont* F = S.Font(Font());
    XftDraw* Draw = XftDrawCreate(S.Dpy, W, S.Vis, S.Cmap);
    int TextTop = Margin + std::max(0, (IconSize - LineHeight * static_cast<int>(Lines.size())) / 2);
    for (std::size_t I = 0; I < Lines.size(); ++I)
      XftDrawStringUtf8(Draw, &S.TextColor(Font().Color), F, Margin + IconSize + Gap,
                        TextTop + static_cast<int>(I) * LineHeight + F->ascent,
                        reinterpret_cast<const FcChar8*>(Lines[I].data()), static_cast<int>(Lines[I].size()));
    XftDrawDestroy(Draw);
  }

private:
  // Centred over the main form, or the screen when there is none.
  void PlaceOverMainForm() {
    TXConnection& S = Server();
    int CentreX = DisplayWidth(S.Dpy, S.Screen) / 2, CentreY = DisplayHeight(S.Dpy, S.Screen) / 2;
    TForm* Main = Application.MainForm();
    if (Main && Main->Handle()) {
      Window Child;
      int X, Y;
      XTranslateCoordinates(S.Dpy, Main->Handle(), S.Root, 0, 0, &X, &Y, &Child);
      CentreX = X + Main->ClientWidth() / 2;
      CentreY = Y + Main->ClientHeight() / 2;
    }
    Left = CentreX - Width / 2;
    Top = CentreY - Height / 2;
  }

  TButton* OK;
  std::vector<std::string> Lines;
  int LineHeight = 13;
};

}  // namespace

void ShowErrorBox(const std::string& Title, const std::string& Message) {
  TErrorBox Box(Title, Message);
  Box.CreateHandle();
  TXConnection& S = Server();
  Window W = Box.Handle();
  if (TForm* Main = Application.MainForm(); Main && Main->Handle()) XSetTransientForHint(S.Dpy, W, Main->Handle());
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
