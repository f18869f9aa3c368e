// An exception escaping a handler: the error box over the form, titled with
// the application's title, closed by each of its keys or its button, and the
// program going on afterwards.

#include <X11/keysym.h>

#include <algorithm>

#include "ScreenTest.h"
// After gtest: X's macros would spoil its names.
#include <X11/Xft/Xft.h>

#include "Graphics.h"

namespace {

const std::string Title = "Failonce";  // from the file name FailOnce.test
const std::string Caption = "Fails once";

enum class TClose { Enter, Space, Escape, ClickOk };
std::string ToString(TClose C) {
  switch (C) {
    case TClose::Enter: return "Enter";
    case TClose::Space: return "Space";
    case TClose::Escape: return "Escape";
    case TClose::ClickOk: return "ClickOk";
  }
  return "";
}
void PrintTo(TClose C, std::ostream* Out) { *Out << ToString(C); }

bool Dark(std::uint32_t Rgb) { return (Rgb >> 16) < 0x60 && ((Rgb >> 8) & 0xFF) < 0x60 && (Rgb & 0xFF) < 0x60; }
bool Red(std::uint32_t Rgb) { return (Rgb >> 16) > 0xA0 && ((Rgb >> 8) & 0xFF) < 0x40 && (Rgb & 0xFF) < 0x40; }

// Text as a form's default font draws it (family "Sans", 11 pixels, black on
// the button face), rendered through a connection of the test's own, which
// takes the fonts with it when it closes.
TImage RenderedText(const std::string& DisplayName, const std::string& Text) {
  Display* Dpy = XOpenDisplay(DisplayName.c_str());
  if (!Dpy) return {};
  const int Screen = DefaultScreen(Dpy);
  TImage Image;
  if (XftFont* Font = XftFontOpen(Dpy, Screen, XFT_FAMILY, XftTypeString, "Sans", XFT_FAMILY, XftTypeString,
                                  "sans-serif", XFT_PIXEL_SIZE, XftTypeDouble, 11.0, XFT_WEIGHT, XftTypeInteger,
                                  XFT_WEIGHT_MEDIUM, XFT_SLANT, XftTypeInteger, XFT_SLANT_ROMAN, nullptr)) {
    constexpr int W = 800, H = 40;
    Pixmap P = XCreatePixmap(Dpy, DefaultRootWindow(Dpy), W, H, static_cast<unsigned>(DefaultDepth(Dpy, Screen)));
    GC Gc = XCreateGC(Dpy, P, 0, nullptr);
    XSetForeground(Dpy, Gc, ScreenRgb(clBtnFace));
    XFillRectangle(Dpy, P, Gc, 0, 0, W, H);
    XftDraw* Draw = XftDrawCreate(Dpy, P, DefaultVisual(Dpy, Screen), DefaultColormap(Dpy, Screen));
    XftColor Black;
    XRenderColor Value{0, 0, 0, 0xFFFF};
    XftColorAllocValue(Dpy, DefaultVisual(Dpy, Screen), DefaultColormap(Dpy, Screen), &Value, &Black);
    XftDrawStringUtf8(Draw, &Black, Font, 10, 30, reinterpret_cast<const FcChar8*>(Text.data()),
                      static_cast<int>(Text.size()));
    XImage* X = XGetImage(Dpy, P, 0, 0, W, H, AllPlanes, ZPixmap);
    Image = {W, H, std::vector<std::uint32_t>(W * H)};
    for (int Y = 0; Y < H; ++Y)
      for (int Col = 0; Col < W; ++Col) Image.At(Col, Y) = static_cast<std::uint32_t>(XGetPixel(X, Col, Y) & 0xFFFFFF);
    XDestroyImage(X);
    XftColorFree(Dpy, DefaultVisual(Dpy, Screen), DefaultColormap(Dpy, Screen), &Black);
    XftDrawDestroy(Draw);
    XFreeGC(Dpy, Gc);
    XFreePixmap(Dpy, P);
    XftFontClose(Dpy, Font);
  }
  XCloseDisplay(Dpy);
  // Nothing else in the test uses fontconfig: free what it read, or the leak
  // checker counts it.
  FcFini();
  return Image.W ? Ink(Image, ScreenRgb(clBtnFace)) : Image;
}

class ErrorBoxFixture : public TScreenFixture {
protected:
  TFormOnScreen OpenFailOnce() { return Open({FAILONCE_PATH}, Caption); }

  // The box's window, once it stands with its button painted.
  Window WaitForBox(TRect& Ok) {
    Window Box = Screen->WaitForWindow(Title);
    if (!Box) return 0;
    bool Painted = WaitUntil([&] {
      std::vector<Window> Kids = Screen->Children(Box);
      XWindowAttributes A;
      if (Kids.size() != 1 || !XGetWindowAttributes(Screen->Dpy(), Kids[0], &A)) return false;
      Ok = {A.x, A.y, A.width, A.height};
      TRect R = Screen->ClientRect(Box);
      return Screen->Capture({R.X + Ok.X + 1, R.Y + Ok.Y, 1, 1}).At(0, 0) == 0xFFFFFF;
    });
    return Painted ? Box : 0;
  }

  bool BoxGone() {
    Window Box = Screen->FindWindow(Title);
    return !Box || !Screen->Viewable(Box);
  }

  void ClickOk(Window Box, const TRect& Ok) {
    TRect R = Screen->ClientRect(Box);
    Screen->Click(R.X + Ok.X + Ok.W / 2, R.Y + Ok.Y + Ok.H / 2);
  }
};

class ErrorBox : public ErrorBoxFixture, public testing::WithParamInterface<std::tuple<TWindowManager, TClose>> {
protected:
  void SetUp() override { StartScreen(std::get<0>(GetParam())); }
};

TEST_P(ErrorBox, ShowsTheMessageUntilClosedAndTheProgramGoesOn) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();
  EXPECT_EQ(Screen->Utf8Property(Box, "_NET_WM_NAME"), Title);
  EXPECT_EQ(Screen->TransientFor(Box), F.Client);
  std::vector<std::string> Type = Screen->AtomProperty(Box, "_NET_WM_WINDOW_TYPE");
  EXPECT_EQ(Type, std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});

  // A red stop sign at the left, and the message beside it: the box is made
  // to fit the message, so its text runs up to the right margin.
  const TRect R = Screen->ClientRect(Box);
  int Left = R.W, Right = -1, RedCount = 0;
  ASSERT_TRUE(WaitUntil([&] {
    TImage Image = Screen->Capture(R);
    Left = R.W, Right = -1, RedCount = 0;
    for (int Y = 0; Y < Ok.Y; ++Y)
      for (int X = 0; X < R.W; ++X) {
        if (X < 48 && Red(Image.At(X, Y))) ++RedCount;
        if (X >= 48 && Dark(Image.At(X, Y))) {
          Left = std::min(Left, X);
          Right = std::max(Right, X);
        }
      }
    return RedCount > 300 && Right > Left;
  })) << "red pixels " << RedCount << ", text from x " << Left << " to " << Right;
  EXPECT_LE(Left, 60) << "the message starts right of the sign";
  EXPECT_GE(Right, R.W - 12 - 6) << "the message runs to the right margin of a box " << R.W << " wide";
  EXPECT_LT(Right, R.W - 6) << "the message fits in a box " << R.W << " wide";

  switch (std::get<1>(GetParam())) {
    case TClose::Enter:
      ASSERT_TRUE(Focused(Box));
      Screen->Key(XK_Return);
      break;
    case TClose::Space:
      ASSERT_TRUE(Focused(Box));
      Screen->Key(XK_space);
      break;
    case TClose::Escape:
      ASSERT_TRUE(Focused(Box));
      Screen->Key(XK_Escape);
      break;
    case TClose::ClickOk:
      ClickOk(Box, Ok);
      break;
  }
  ASSERT_TRUE(WaitUntil([&] { return BoxGone(); })) << "the box is still up";

  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_TRUE(F.Process->Running());
  EXPECT_EQ(F.Process->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Screen, ErrorBox,
                         testing::Combine(testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                                          testing::Values(TClose::Enter, TClose::Space, TClose::Escape,
                                                          TClose::ClickOk)),
                         [](const auto& Info) {
                           return ToString(std::get<0>(Info.param)) + "_" + ToString(std::get<1>(Info.param));
                         });

class ErrorBoxModal : public ErrorBoxFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
};

TEST_P(ErrorBoxModal, FormTakesNoPressWhileTheBoxIsUp) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();

  PressButton(F);  // would plot, were it taken
  ClickOk(Box, Ok);
  // Handled in order: with the box gone, the press before it was handled too.
  ASSERT_TRUE(WaitUntil([&] { return BoxGone(); })) << "the box is still up";
  EXPECT_TRUE(ShowsNoFigure(F));

  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

TEST_P(ErrorBoxModal, KeysReachTheBoxWhileTheFormHasTheFocus) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();

  // A window manager may let the user focus the form under the box.
  Screen->GiveFocus(F.Client);
  ASSERT_TRUE(Focused(F.Client));
  Screen->Key(XK_Escape);
  ASSERT_TRUE(WaitUntil([&] { return BoxGone(); })) << "the box is still up";
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
}

TEST_P(ErrorBoxModal, ShowsTheHandlersOwnMessage) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();
  const TImage Expected = RenderedText(Screen->DisplayName(), "Error creating window device context");
  ASSERT_GT(Expected.W, 0) << "no font for the text";
  // The text lies right of the sign and above the button.
  const TRect R = Screen->ClientRect(Box);
  TImage Text;
  EXPECT_TRUE(WaitUntil([&] {
    Text = Ink(Screen->Capture({R.X + 48, R.Y, R.W - 48, Ok.Y}), ScreenRgb(clBtnFace));
    return Differences(Text, Expected).empty();
  })) << Differences(Text, Expected);
  ClickOk(Box, Ok);
  ASSERT_TRUE(WaitUntil([&] { return BoxGone(); })) << "the box is still up";
}

INSTANTIATE_TEST_SUITE_P(Screen, ErrorBoxModal, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

// The box is laid out for its inside; a frame around it must not eat into it.
class ErrorBoxLayout : public ErrorBoxFixture, public testing::WithParamInterface<TWindowManager> {
protected:
  void SetUp() override { StartScreen(GetParam()); }
};

TEST_P(ErrorBoxLayout, ShowsItsWholeButtonCentredAboveTheBottomMargin) {
  TFormOnScreen F = OpenFailOnce();
  PressButton(F);
  TRect Ok;
  Window Box = WaitForBox(Ok);
  ASSERT_NE(Box, 0u) << "no error box; the program said: " << F.Process->Stderr();
  const TRect R = Screen->ClientRect(Box);
  const int LeftGap = Ok.X, RightGap = R.W - Ok.X - Ok.W, BottomGap = R.H - Ok.Y - Ok.H;
  EXPECT_LE(std::abs(LeftGap - RightGap), 1) << "OK " << ToString(Ok) << " in a box " << ToString(R);
  EXPECT_GE(BottomGap, 4) << "OK " << ToString(Ok) << " in a box " << ToString(R);
}

INSTANTIATE_TEST_SUITE_P(Screen, ErrorBoxLayout, testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                         [](const auto& Info) { return ToString(Info.param); });

}  // namespace
