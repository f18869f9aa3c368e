// The program as a screen reader meets it on Linux: a real AT-SPI client
// (libatspi) on a private session bus with the desktop's accessibility bus,
// the program on a private X server.

#include "ScreenTest.h"

#include <X11/keysym.h>
#include <atspi/atspi.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "AccessibilityBus.h"
#include "Weston.h"

// The client library keeps its connection and caches for the life of the
// process; only the program's own leaks matter, and it is checked on its own.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct TEvent {
  std::string Type, Source;
  int Detail1 = 0;
  std::string Text;  // any_data, when a string
};
std::vector<TEvent> Events;

void OnEvent(const AtspiEvent* E) {
  TEvent T{E->type, "", E->detail1, ""};
  if (gchar* Name = atspi_accessible_get_name(E->source, nullptr)) {
    T.Source = Name;
    g_free(Name);
  }
  if (G_VALUE_HOLDS_STRING(&E->any_data) && g_value_get_string(&E->any_data)) T.Text = g_value_get_string(&E->any_data);
  Events.push_back(T);
}

// What a reader's keystroke listener got; it consumes Space.
struct TKeySeen {
  unsigned long Symbol;
  bool Pressed;
  std::string Text;
  bool operator==(const TKeySeen&) const = default;
};
std::vector<TKeySeen> KeysSeen;

gboolean OnKey(AtspiDeviceEvent* E, void*) {
  KeysSeen.push_back({static_cast<unsigned long>(E->id), E->type == ATSPI_KEY_PRESSED_EVENT,
                      E->event_string ? E->event_string : ""});
  return E->id == XK_space;
}

void PrintTo(const TKeySeen& K, std::ostream* Out) {
  *Out << "{" << K.Symbol << (K.Pressed ? " down " : " up ") << "'" << K.Text << "'}";
}

void Pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

std::string Text(gchar* S) {
  std::string Out = S ? S : "";
  g_free(S);
  return Out;
}

std::string NameOf(AtspiAccessible* A) { return Text(atspi_accessible_get_name(A, nullptr)); }
std::string DescriptionOf(AtspiAccessible* A) {
  atspi_accessible_clear_cache(A);
  return Text(atspi_accessible_get_description(A, nullptr));
}

std::vector<AtspiAccessible*> ChildrenOf(AtspiAccessible* A) {
  std::vector<AtspiAccessible*> Out;
  atspi_accessible_clear_cache(A);
  const int N = atspi_accessible_get_child_count(A, nullptr);
  for (int I = 0; I < N; ++I)
    if (AtspiAccessible* C = atspi_accessible_get_child_at_index(A, I, nullptr)) Out.push_back(C);
  return Out;
}

AtspiAccessible* ChildWith(AtspiAccessible* Parent, AtspiRole Role, const std::string& Name) {
  if (!Parent) return nullptr;
  for (AtspiAccessible* C : ChildrenOf(Parent))
    if (atspi_accessible_get_role(C, nullptr) == Role && (Name.empty() || NameOf(C) == Name)) return C;
  return nullptr;
}

bool Has(AtspiAccessible* A, AtspiStateType State) {
  AtspiStateSet* S = atspi_accessible_get_state_set(A);
  const bool Yes = atspi_state_set_contains(S, State);
  g_object_unref(S);
  return Yes;
}

TRect ExtentsOf(AtspiAccessible* A, AtspiCoordType Type) {
  AtspiComponent* C = atspi_accessible_get_component_iface(A);
  if (!C) return {};
  AtspiRect* R = atspi_component_get_extents(C, Type, nullptr);
  g_object_unref(C);
  if (!R) return {};
  TRect Out{R->x, R->y, R->width, R->height};
  g_free(R);
  return Out;
}

bool GrabFocus(AtspiAccessible* A) {
  AtspiComponent* C = atspi_accessible_get_component_iface(A);
  if (!C) return false;
  const bool Granted = atspi_component_grab_focus(C, nullptr);
  g_object_unref(C);
  return Granted;
}

class Accessibility : public TScreenFixture {
protected:
  void SetUp() override {
    StartScreen(TWindowManager::Bare);
    Bus = std::make_unique<TAccessibilityBus>(*Screen);
    // The client finds the accessibility bus through the session, as a reader does.
    setenv("DBUS_SESSION_BUS_ADDRESS", Bus->SessionAddress().c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
  }
  void TearDown() override {
    TScreenFixture::TearDown();
    Bus.reset();
  }

  void Launch(bool Enabled) {
    Bus->Launch(Enabled);
    atspi_init();
  }
  void Listen(const std::vector<const char*>& Types) {
    AtspiEventListener* L = atspi_event_listener_new_simple(OnEvent, nullptr);
    for (const char* T : Types) ASSERT_TRUE(atspi_event_listener_register(L, T, nullptr)) << T;
  }
  // Listens for every key without modifiers, synchronously, and may consume
  // them. The registry answers false even where it registers the listener.
  void ListenForKeys() {
    AtspiDeviceListener* L = atspi_device_listener_new(OnKey, nullptr, nullptr);
    GError* Error = nullptr;
    atspi_register_keystroke_listener(
        L, nullptr, 0, (1 << ATSPI_KEY_PRESSED_EVENT) | (1 << ATSPI_KEY_RELEASED_EVENT),
        static_cast<AtspiKeyListenerSyncType>(ATSPI_KEYLISTENER_SYNCHRONOUS | ATSPI_KEYLISTENER_CANCONSUME), &Error);
    EXPECT_FALSE(Error) << Error->message;
  }
  TFormOnScreen OpenParabola(TEnvChanges Extra = {}) {
    TEnvChanges Env = Bus->Environment();
    Env.insert(Env.end(), Extra.begin(), Extra.end());
    return Open({PARABOLA_PATH}, "Form1", Env);
  }

  // Native on a headless weston, on this session.
  std::unique_ptr<TProcess> OpenParabolaOn(TWeston& Weston) {
    TEnvChanges Env = Bus->Environment();
    for (const auto& Change : Weston.ClientEnv()) Env.push_back(Change);
    return Weston.Start({PARABOLA_PATH}, Env);
  }

  // The program's application object, once the registry has it.
  AtspiAccessible* Application(std::chrono::milliseconds Limit = WaitLimit, const std::string& Name = "parabola") {
    AtspiAccessible* Found = nullptr;
    WaitUntil(
        [&] {
          Pump();
          AtspiAccessible* Desktop = atspi_get_desktop(0);
          for (AtspiAccessible* A : ChildrenOf(Desktop))
            if (NameOf(A) == Name) Found = A;
          return Found != nullptr;
        },
        Limit);
    return Found;
  }
  // The main form's frame, its button and its drawing, once the registry has them.
  struct TParts {
    AtspiAccessible *Frame, *Button, *Drawing;
  };
  TParts PartsOfParabola() {
    AtspiAccessible* Frame = ChildWith(Application(), ATSPI_ROLE_FRAME, "Form1");
    return {Frame, ChildWith(Frame, ATSPI_ROLE_PUSH_BUTTON, "рисовать"), ChildWith(Frame, ATSPI_ROLE_DRAWING_AREA, "")};
  }
  // How many applications of that name the registry lists.
  int Registrations(const std::string& Name) {
    int Count = 0;
    for (AtspiAccessible* A : ChildrenOf(atspi_get_desktop(0))) Count += NameOf(A) == Name;
    return Count;
  }
  bool EventArrives(const std::string& Type, const std::string& Source, int Detail1, const std::string& Text = "*") {
    return WaitUntil([&] {
      Pump();
      for (const TEvent& E : Events)
        if (E.Type == Type && E.Source == Source && E.Detail1 == Detail1 && (Text == "*" || E.Text == Text))
          return true;
      return false;
    });
  }

  std::unique_ptr<TAccessibilityBus> Bus;
};

TEST_F(Accessibility, AReaderFindsTheFrameAndTheButtonWithTheirStatesAndPlaces) {
  Launch(true);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  AtspiAccessible* App = Application();
  ASSERT_TRUE(App);
  EXPECT_EQ(atspi_accessible_get_role(App, nullptr), ATSPI_ROLE_APPLICATION);
  EXPECT_EQ(Registrations("parabola"), 1);

  AtspiAccessible* Frame = ChildWith(App, ATSPI_ROLE_FRAME, "Form1");
  ASSERT_TRUE(Frame);
  for (AtspiStateType S : {ATSPI_STATE_ACTIVE, ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE})
    EXPECT_TRUE(Has(Frame, S)) << "state " << S;

  AtspiAccessible* Button = ChildWith(Frame, ATSPI_ROLE_PUSH_BUTTON, "рисовать");
  ASSERT_TRUE(Button);
  // Paths carry the program's own small numbers, never where objects live.
  for (AtspiAccessible* A : {Frame, Button}) {
    const std::string Path = ATSPI_OBJECT(A)->path;
    const std::string Number = Path.substr(Path.find_last_of('/') + 2);
    EXPECT_TRUE(!Number.empty() && Number.size() < 6 && Number.find_first_not_of("0123456789") == std::string::npos)
        << Path;
  }
  for (AtspiStateType S : {ATSPI_STATE_FOCUSABLE, ATSPI_STATE_FOCUSED, ATSPI_STATE_SENSITIVE, ATSPI_STATE_ENABLED,
                           ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE})
    EXPECT_TRUE(Has(Button, S)) << "state " << S;

  // Its place is its window's: within the client area and on the screen.
  const TRect Client = ClientArea(F);
  EXPECT_EQ(ExtentsOf(Button, ATSPI_COORD_TYPE_WINDOW), F.Button);
  EXPECT_EQ(ExtentsOf(Button, ATSPI_COORD_TYPE_SCREEN),
            (TRect{Client.X + F.Button.X, Client.Y + F.Button.Y, F.Button.W, F.Button.H}));
  EXPECT_EQ(ExtentsOf(Frame, ATSPI_COORD_TYPE_SCREEN), Client);

  AtspiAction* Action = atspi_accessible_get_action_iface(Button);
  ASSERT_TRUE(Action);
  EXPECT_EQ(atspi_action_get_n_actions(Action, nullptr), 1);
  EXPECT_EQ(Text(atspi_action_get_action_name(Action, 0, nullptr)), "click");
  g_object_unref(Action);

  AtspiAccessible* Drawing = ChildWith(Frame, ATSPI_ROLE_DRAWING_AREA, "");
  ASSERT_TRUE(Drawing);
  // The client area below the button.
  const int ButtonBottom = F.Button.Y + F.Button.H;
  EXPECT_EQ(ExtentsOf(Drawing, ATSPI_COORD_TYPE_SCREEN), (TRect{Client.X, Client.Y + ButtonBottom, Client.W, Client.H - ButtonBottom}));
  EXPECT_EQ(DescriptionOf(Drawing), "");
}

// Under a window manager that says how wide its frame is, the frame's place
// takes it in, and a reader's grabFocus is granted.
TEST_F(Accessibility, TheFrameTakesInTheWindowManagersFrameAndGrabFocusActivatesIt) {
  StartScreen(TWindowManager::Openbox);
  Bus = std::make_unique<TAccessibilityBus>(*Screen);
  setenv("DBUS_SESSION_BUS_ADDRESS", Bus->SessionAddress().c_str(), 1);
  Launch(true);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  AtspiAccessible* Frame = ChildWith(Application(), ATSPI_ROLE_FRAME, "Form1");
  AtspiAccessible* Button = ChildWith(Frame, ATSPI_ROLE_PUSH_BUTTON, "рисовать");
  ASSERT_TRUE(Button);
  std::vector<long> Border;
  ASSERT_TRUE(WaitUntil([&] { return (Border = Screen->FrameExtents(F.Client)).size() == 4; }));
  const TRect Client = ClientArea(F);
  EXPECT_EQ(ExtentsOf(Frame, ATSPI_COORD_TYPE_SCREEN),
            (TRect{Client.X - static_cast<int>(Border[0]), Client.Y - static_cast<int>(Border[2]),
                   Client.W + static_cast<int>(Border[0] + Border[1]), Client.H + static_cast<int>(Border[2] + Border[3])}));
  EXPECT_TRUE(GrabFocus(Button));
  EXPECT_TRUE(WaitUntil([&] { return Has(Button, ATSPI_STATE_FOCUSED); }));
}

TEST_F(Accessibility, ItsClickDrawsTheFigureAndTheDescriptionsSayWhileItIsShown) {
  Launch(true);
  Listen({"object:property-change:accessible-description"});
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  const auto [Frame, Button, Drawing] = PartsOfParabola();
  ASSERT_TRUE(Button && Drawing);

  AtspiAction* Action = atspi_accessible_get_action_iface(Button);
  ASSERT_TRUE(atspi_action_do_action(Action, 0, nullptr));
  g_object_unref(Action);
  EXPECT_TRUE(ShowsFigure(F));

  // Said of the focused button, which a reader speaks, and of the drawing.
  const std::string Said = DescriptionOf(Drawing);
  EXPECT_NE(Said.find("red axis"), std::string::npos) << Said;
  EXPECT_NE(Said.find("parabola"), std::string::npos) << Said;
  EXPECT_EQ(DescriptionOf(Button), Said);
  EXPECT_TRUE(EventArrives("object:property-change:accessible-description", "рисовать", 0, Said));

  // A repaint erases the figure, and the words with it.
  Screen->Iconify(F.Client);
  ASSERT_TRUE(WaitUntil([&] { return !Screen->Viewable(F.Client); }));
  Screen->Restore(F.Client);
  ASSERT_TRUE(WaitUntil([&] { return Screen->Viewable(F.Client); }));
  ASSERT_TRUE(ShowsNoFigure(F));
  EXPECT_TRUE(WaitUntil([&] { return DescriptionOf(Drawing).empty() && DescriptionOf(Button).empty(); }));
  // And a reader hears, once, that nothing is left, never that part is.
  EXPECT_TRUE(EventArrives("object:property-change:accessible-description", "рисовать", 0, "The drawing is erased."));
  Pump();
  EXPECT_EQ(std::count_if(Events.begin(), Events.end(),
                          [](const TEvent& E) { return E.Source == "рисовать" && E.Text == "The drawing is erased."; }),
            1);
  for (const TEvent& E : Events) EXPECT_EQ(E.Text.find("part of"), std::string::npos) << E.Text;

  // A press with the pointer says it again.
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_TRUE(WaitUntil([&] { return DescriptionOf(Drawing) == Said; }));
}

// A window covering all of the curve but only some of the axis leaves, when
// it goes, words naming what remains: part of the axis, and no curve.
TEST_F(Accessibility, ACoverThatErasesTheCurveAndSomeOfTheAxisLeavesWordsOfTheAxisAlone) {
  Launch(true);
  Listen({"object:property-change:accessible-description"});
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  AtspiAccessible* Drawing = PartsOfParabola().Drawing;
  ASSERT_TRUE(Drawing);
  PressButton(F);
  ASSERT_TRUE(ShowsFigure(F));
  ASSERT_TRUE(WaitUntil([&] { return DescriptionOf(Drawing).find("parabola") != std::string::npos; }));

  // The curve lies right of x 200 and below y 162 of the client area, the
  // axis's upper half above y 150.
  const TRect Client = ClientArea(F);
  Display* Dpy = Screen->Dpy();
  XSetWindowAttributes Attributes{};
  Attributes.override_redirect = True;
  const Window Cover = XCreateWindow(Dpy, DefaultRootWindow(Dpy), Client.X + 195, Client.Y + 150,
                                     static_cast<unsigned>(Client.W), static_cast<unsigned>(Client.H), 0,
                                     CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &Attributes);
  XMapRaised(Dpy, Cover);
  XSync(Dpy, False);
  ASSERT_TRUE(WaitUntil([&] { return Screen->Viewable(Cover); }));
  XDestroyWindow(Dpy, Cover);
  XSync(Dpy, False);
  EXPECT_TRUE(WaitUntil([&] { return DescriptionOf(Drawing) == "part of the red axis"; })) << DescriptionOf(Drawing);
  EXPECT_TRUE(EventArrives("object:property-change:accessible-description", "рисовать", 0, "part of the red axis"));
}

// A press while no reader is on, then a reader: it finds the drawing described.
TEST_F(Accessibility, AReaderStartedAfterAPressHearsWhatWasDrawn) {
  Launch(false);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  PressButton(F);
  ASSERT_TRUE(ShowsFigure(F));
  Bus->SetEnabled(true);
  const auto [Frame, Button, Drawing] = PartsOfParabola();
  ASSERT_TRUE(Drawing && Button);
  const std::string Said = DescriptionOf(Drawing);
  EXPECT_NE(Said.find("red axis"), std::string::npos) << Said;
  EXPECT_NE(Said.find("parabola"), std::string::npos) << Said;
  EXPECT_EQ(DescriptionOf(Button), Said);
}

// Native on Wayland the bridge waits in that loop too: a reader finds the
// button, and its click draws the figure and says so.
TEST_F(Accessibility, OnWaylandAReaderFindsAndPressesTheButton) {
  Launch(true);
  TWeston Weston(TWestonBackend::Headless);
  auto Program = OpenParabolaOn(Weston);
  AtspiAccessible* Frame = ChildWith(Application(), ATSPI_ROLE_FRAME, "Form1");
  AtspiAccessible* Button = ChildWith(Frame, ATSPI_ROLE_PUSH_BUTTON, "рисовать");
  AtspiAccessible* Drawing = ChildWith(Frame, ATSPI_ROLE_DRAWING_AREA, "");
  ASSERT_TRUE(Button && Drawing) << Program->Stderr();

  AtspiAction* Action = atspi_accessible_get_action_iface(Button);
  ASSERT_TRUE(atspi_action_do_action(Action, 0, nullptr));
  g_object_unref(Action);
  EXPECT_TRUE(WaitUntil([&] { return DescriptionOf(Drawing).find("red axis") != std::string::npos; }));
  // The axis's pixels of steps 100 and 200, red on the compositor's output.
  EXPECT_TRUE(WaitUntil([&] {
    TImage Shot = Weston.Capture();
    TWaylandWindow W;
    return !Shot.Rgb.empty() && FindWindow(Shot, 0xF0F0F0, W) &&
           Shot.At(W.Client.X + 250, W.Client.Y + 113) == 0xFF0000 && Shot.At(W.Client.X + 300, W.Client.Y + 27) == 0xFF0000;
  })) << Program->Stderr();
}

// The frame the program draws itself on Wayland is there as a title bar is
// in any window: its caption a label, its boxes push buttons that click as
// the pointer does, all above the client area, left to right.
TEST_F(Accessibility, OnWaylandTheOwnFramesCaptionAndBoxesAreThere) {
  Launch(true);
  TWeston Weston(TWestonBackend::Headless);
  auto Program = OpenParabolaOn(Weston);
  AtspiAccessible* Frame = ChildWith(Application(), ATSPI_ROLE_FRAME, "Form1");
  ASSERT_TRUE(Frame) << Program->Stderr();
  AtspiAccessible* Caption = ChildWith(Frame, ATSPI_ROLE_LABEL, "Form1");
  ASSERT_TRUE(Caption);
  AtspiText* Words = atspi_accessible_get_text_iface(Caption);
  ASSERT_TRUE(Words);
  EXPECT_EQ(Text(atspi_text_get_text(Words, 0, -1, nullptr)), "Form1");
  g_object_unref(Words);
  TRect Left = ExtentsOf(Caption, ATSPI_COORD_TYPE_WINDOW);
  EXPECT_LT(Left.Y + Left.H, 1) << "above the client area: " << ToString(Left);
  EXPECT_GT(Left.W, 0);
  // The frame's place on the screen takes in its title bar.
  const TRect Outer = ExtentsOf(Frame, ATSPI_COORD_TYPE_SCREEN), Bar = ExtentsOf(Caption, ATSPI_COORD_TYPE_SCREEN);
  EXPECT_TRUE(Outer.X <= Bar.X && Outer.Y <= Bar.Y && Bar.X + Bar.W <= Outer.X + Outer.W)
      << ToString(Bar) << " outside " << ToString(Outer);

  std::map<std::string, AtspiAccessible*> Boxes;
  for (const char* Name : {"Minimize", "Maximize", "Close"}) {
    SCOPED_TRACE(Name);
    AtspiAccessible* Box = ChildWith(Frame, ATSPI_ROLE_PUSH_BUTTON, Name);
    ASSERT_TRUE(Box);
    Boxes[Name] = Box;
    const TRect Place = ExtentsOf(Box, ATSPI_COORD_TYPE_WINDOW);
    EXPECT_GE(Place.X, Left.X + Left.W) << ToString(Place) << " beside " << ToString(Left);
    EXPECT_LT(Place.Y + Place.H, 1);
    EXPECT_GT(Place.W, 0);
    Left = Place;
    for (AtspiStateType S : {ATSPI_STATE_ENABLED, ATSPI_STATE_SENSITIVE, ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE})
      EXPECT_TRUE(Has(Box, S)) << "state " << S;
    EXPECT_FALSE(Has(Box, ATSPI_STATE_FOCUSABLE)) << "the pointer's only, as the boxes are";
    AtspiAction* Action = atspi_accessible_get_action_iface(Box);
    ASSERT_TRUE(Action);
    EXPECT_EQ(atspi_action_get_n_actions(Action, nullptr), 1);
    EXPECT_EQ(Text(atspi_action_get_action_name(Action, 0, nullptr)), "click");
    g_object_unref(Action);
  }

  // Maximize fills the output, and Close ends the program.
  const int Before = ExtentsOf(Frame, ATSPI_COORD_TYPE_WINDOW).W;
  auto Click = [](AtspiAccessible* Box) {
    AtspiAction* Action = atspi_accessible_get_action_iface(Box);
    const bool Done = atspi_action_do_action(Action, 0, nullptr);
    g_object_unref(Action);
    return Done;
  };
  ASSERT_TRUE(Click(Boxes["Maximize"]));
  EXPECT_TRUE(WaitUntil([&] { return ExtentsOf(Frame, ATSPI_COORD_TYPE_WINDOW).W > Before; }));
  ASSERT_TRUE(Click(Boxes["Close"]));
  EXPECT_EQ(Program->WaitForExit(), 0) << Program->Stderr();
}

TEST_F(Accessibility, AnErrorBoxIsAnAlertWithItsMessageThatItsButtonCloses) {
  Launch(true);
  TFormOnScreen F = Open({FAILONCE_PATH}, "Fails once", Bus->Environment());
  AtspiAccessible* App = Application(WaitLimit, "Failonce");
  ASSERT_TRUE(App);
  AtspiAccessible* Frame = ChildWith(App, ATSPI_ROLE_FRAME, "Fails once");
  AtspiAccessible* Button = ChildWith(Frame, ATSPI_ROLE_PUSH_BUTTON, "");
  ASSERT_TRUE(Button);
  AtspiAction* Press = atspi_accessible_get_action_iface(Button);
  ASSERT_TRUE(atspi_action_do_action(Press, 0, nullptr));

  AtspiAccessible* Box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Box = ChildWith(App, ATSPI_ROLE_ALERT, "Failonce")) != nullptr; }));
  AtspiAccessible* Message = ChildWith(Box, ATSPI_ROLE_LABEL, "");
  ASSERT_TRUE(Message);
  EXPECT_EQ(NameOf(Message), "Error creating window device context");
  AtspiAccessible* OK = ChildWith(Box, ATSPI_ROLE_PUSH_BUTTON, "OK");
  ASSERT_TRUE(OK);
  // Its states as a reader gets them: a modal box of fixed size; the message
  // takes no keyboard, the button does.
  const struct {
    AtspiAccessible* Object;
    std::vector<AtspiStateType> On, Off;
  } States[] = {
      {Box, {ATSPI_STATE_MODAL, ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE, ATSPI_STATE_ENABLED}, {ATSPI_STATE_RESIZABLE}},
      {Message, {ATSPI_STATE_SHOWING, ATSPI_STATE_VISIBLE}, {ATSPI_STATE_FOCUSABLE, ATSPI_STATE_RESIZABLE}},
      {OK, {ATSPI_STATE_FOCUSABLE, ATSPI_STATE_SENSITIVE, ATSPI_STATE_ENABLED}, {ATSPI_STATE_RESIZABLE}},
  };
  for (const auto& C : States) {
    for (AtspiStateType S : C.On) EXPECT_TRUE(Has(C.Object, S)) << NameOf(C.Object) << " lacks state " << S;
    for (AtspiStateType S : C.Off) EXPECT_FALSE(Has(C.Object, S)) << NameOf(C.Object) << " has state " << S;
  }
  // The message and its button, nothing else; the message as text, in a place of its own.
  EXPECT_EQ(ChildrenOf(Box).size(), 2u);
  AtspiText* Words = atspi_accessible_get_text_iface(Message);
  ASSERT_TRUE(Words);
  EXPECT_EQ(Text(atspi_text_get_text(Words, 0, -1, nullptr)), "Error creating window device context");
  EXPECT_EQ(atspi_text_get_character_count(Words, nullptr), 36);
  g_object_unref(Words);
  const TRect Place = ExtentsOf(Message, ATSPI_COORD_TYPE_SCREEN), Under = ExtentsOf(OK, ATSPI_COORD_TYPE_SCREEN);
  EXPECT_GT(Place.W, 0);
  EXPECT_LE(Place.Y + Place.H, Under.Y) << ToString(Place) << " over " << ToString(Under);

  // Behind the box the form takes nothing: its button says so and refuses a click.
  EXPECT_FALSE(Has(Button, ATSPI_STATE_SENSITIVE));
  EXPECT_FALSE(Has(Button, ATSPI_STATE_ENABLED));
  EXPECT_FALSE(atspi_action_do_action(Press, 0, nullptr));
  AtspiAction* Dismiss = atspi_accessible_get_action_iface(OK);
  ASSERT_TRUE(atspi_action_do_action(Dismiss, 0, nullptr));
  g_object_unref(Dismiss);
  EXPECT_TRUE(WaitUntil([&] { return !ChildWith(App, ATSPI_ROLE_ALERT, ""); }));
  EXPECT_TRUE(Has(Button, ATSPI_STATE_SENSITIVE));
  EXPECT_TRUE(ShowsNoFigure(F)) << "the refused click did nothing";

  // The second press plots, as the handler does on its second call.
  ASSERT_TRUE(atspi_action_do_action(Press, 0, nullptr));
  g_object_unref(Press);
  EXPECT_TRUE(ShowsFigure(F));
}

// Any client of the accessibility bus may ask at the ends of the integers:
// each question is answered within the text, no action is named before the
// first, and the program (sanitized) lives on to close cleanly.
TEST_F(Accessibility, OffsetsAndIndicesAtTheIntegersEndsAreAnsweredAndTheProgramLives) {
  Launch(true);
  TFormOnScreen F = Open({FAILONCE_PATH}, "Fails once", Bus->Environment());
  AtspiAccessible* App = Application(WaitLimit, "Failonce");
  ASSERT_TRUE(App);
  AtspiAccessible* Button = ChildWith(ChildWith(App, ATSPI_ROLE_FRAME, "Fails once"), ATSPI_ROLE_PUSH_BUTTON, "");
  ASSERT_TRUE(Button);
  AtspiAction* Press = atspi_accessible_get_action_iface(Button);
  for (int Index : {-1, INT32_MIN}) {
    EXPECT_EQ(Text(atspi_action_get_action_name(Press, Index, nullptr)), "") << Index;
    EXPECT_EQ(Text(atspi_action_get_action_description(Press, Index, nullptr)), "") << Index;
    EXPECT_FALSE(atspi_action_do_action(Press, Index, nullptr)) << Index;
  }
  ASSERT_TRUE(atspi_action_do_action(Press, 0, nullptr));
  g_object_unref(Press);
  AtspiAccessible* Box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Box = ChildWith(App, ATSPI_ROLE_ALERT, "Failonce")) != nullptr; }));
  AtspiText* Words = atspi_accessible_get_text_iface(ChildWith(Box, ATSPI_ROLE_LABEL, ""));
  ASSERT_TRUE(Words);

  using TAsk = AtspiTextRange* (*)(AtspiText*, gint, AtspiTextBoundaryType, GError**);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const std::pair<const char*, TAsk> Asks[] = {{"after", atspi_text_get_text_after_offset},
                                               {"before", atspi_text_get_text_before_offset},
                                               {"at", atspi_text_get_text_at_offset}};
  G_GNUC_END_IGNORE_DEPRECATIONS
  for (const auto& [Name, Ask] : Asks)
    for (int Offset : {INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1})
      for (AtspiTextBoundaryType Boundary : {ATSPI_TEXT_BOUNDARY_CHAR, ATSPI_TEXT_BOUNDARY_LINE_START}) {
        SCOPED_TRACE(std::string(Name) + " " + std::to_string(Offset) + " by " + std::to_string(Boundary));
        GError* Error = nullptr;
        AtspiTextRange* Range = Ask(Words, Offset, Boundary, &Error);
        ASSERT_TRUE(Range) << (Error ? Error->message : "no answer");
        EXPECT_LE(0, Range->start_offset);
        EXPECT_LE(Range->start_offset, Range->end_offset);
        EXPECT_LE(Range->end_offset, 36);
        g_free(Range->content);
        g_free(Range);
      }
  EXPECT_EQ(Text(atspi_text_get_text(Words, INT32_MIN, INT32_MAX, nullptr)), "Error creating window device context");
  EXPECT_EQ(atspi_text_get_character_at_offset(Words, INT32_MAX, nullptr), 0);
  g_object_unref(Words);

  AtspiAction* Dismiss = atspi_accessible_get_action_iface(ChildWith(Box, ATSPI_ROLE_PUSH_BUTTON, "OK"));
  ASSERT_TRUE(atspi_action_do_action(Dismiss, 0, nullptr));
  g_object_unref(Dismiss);
  EXPECT_TRUE(WaitUntil([&] { return !ChildWith(App, ATSPI_ROLE_ALERT, ""); }));
  EXPECT_EQ(CloseAndWait(F), 0);
  EXPECT_EQ(F.Process->Stderr(), "");
}

TEST_F(Accessibility, ActivationAndFocusAreAnnounced) {
  Launch(true);
  Listen({"window:activate", "window:deactivate", "object:state-changed:focused"});
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Application());
  ASSERT_TRUE(Focused(F.Client));
  EXPECT_TRUE(EventArrives("window:activate", "Form1", 0));
  EXPECT_TRUE(EventArrives("object:state-changed:focused", "рисовать", 1));

  XSetInputFocus(Screen->Dpy(), PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(Screen->Dpy(), False);
  EXPECT_TRUE(EventArrives("window:deactivate", "Form1", 0));
  EXPECT_TRUE(EventArrives("object:state-changed:focused", "рисовать", 0));

  // A reader gives the button the keyboard back.
  AtspiAccessible* Button = ChildWith(ChildWith(Application(), ATSPI_ROLE_FRAME, "Form1"), ATSPI_ROLE_PUSH_BUTTON, "");
  ASSERT_TRUE(Button);
  Events.clear();
  EXPECT_TRUE(GrabFocus(Button));
  EXPECT_TRUE(EventArrives("window:activate", "Form1", 0));
  EXPECT_TRUE(EventArrives("object:state-changed:focused", "рисовать", 1));
}

// The reader hears every key first; the one it consumes never reaches the
// button, and the rest do.
TEST_F(Accessibility, KeysGoToTheReaderFirstAndAConsumedKeyGoesNoFurther) {
  Launch(true);
  Listen({"object:property-change:accessible-description"});
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  ASSERT_TRUE(Application());
  ListenForKeys();
  KeysSeen.clear();

  Screen->Key(XK_a);
  Screen->Key(XK_space);  // consumed: it would press the button
  Screen->Key(XK_Return); // not consumed: it presses the button
  const std::vector<TKeySeen> Typed = {{XK_a, true, "a"},      {XK_a, false, "a"},
                                       {XK_space, true, " "},  {XK_space, false, " "},
                                       {XK_Return, true, "Return"}, {XK_Return, false, "Return"}};
  EXPECT_TRUE(WaitUntil([&] {
    Pump();
    return KeysSeen.size() >= Typed.size();
  }));
  EXPECT_EQ(KeysSeen, Typed);

  // Return drew once; had Space reached the button, its drawing would have been said first.
  ASSERT_TRUE(ShowsFigure(F));
  ASSERT_TRUE(EventArrives("object:property-change:accessible-description", "рисовать", 0));
  Pump();
  int Drawn = 0;
  for (const TEvent& E : Events) Drawn += E.Source == "рисовать" && !E.Text.empty();
  EXPECT_EQ(Drawn, 1);
}

// A registry that stops answering holds a key only for a moment: the window
// still gets it.
TEST_F(Accessibility, ARegistryThatDoesNotAnswerKeysDoesNotKeepThemFromTheWindow) {
  Launch(true);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  ASSERT_TRUE(Application());
  ListenForKeys();
  const std::optional<pid_t> Registry = Bus->RegistryProcess();
  ASSERT_TRUE(Registry);
  kill(*Registry, SIGSTOP);
  Screen->Key(XK_Return);
  Screen->Key(XK_Return);
  const bool Drew = ShowsFigure(F);
  kill(*Registry, SIGCONT);
  EXPECT_TRUE(Drew);
}

// A registry that restarts meets the program again.
TEST_F(Accessibility, TheProgramIsFoundAgainAfterTheRegistryRestarts) {
  Launch(true);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Application());
  const std::optional<pid_t> Registry = Bus->RegistryProcess();
  ASSERT_TRUE(Registry);
  kill(*Registry, SIGTERM);
  ASSERT_TRUE(WaitUntil([&] { return kill(*Registry, 0) != 0; }));
  // Asking for the desktop's children starts it again.
  EXPECT_TRUE(Application());
  EXPECT_NE(Bus->RegistryProcess(), Registry);
  EXPECT_EQ(Registrations("parabola"), 1);
}

// A registry stopped while the program has the keyboard, with no other
// client to call it: the program's next key has the bus start one, the
// program is listed there again, and the keys after it reach the reader.
TEST_F(Accessibility, AKeyInTheWindowBringsBackARegistryThatStopped) {
  Launch(true);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  const std::string Address = Bus->AccessibilityAddress();
  ASSERT_TRUE(WaitUntil([&] { return Bus->RegistryLists(Address, "parabola"); }));
  const std::optional<pid_t> Registry = Bus->RegistryProcess();
  ASSERT_TRUE(Registry);
  kill(*Registry, SIGTERM);
  ASSERT_TRUE(WaitUntil([&] { return kill(*Registry, 0) != 0; }));
  ASSERT_FALSE(WaitUntil([&] { return Bus->RegistryProcess().has_value(); }, 1s)) << "something else started it";

  Screen->Key(XK_a);
  ASSERT_TRUE(WaitUntil([&] { return Bus->RegistryProcess().has_value(); })) << "no key brought it back";
  EXPECT_NE(Bus->RegistryProcess(), Registry);
  EXPECT_TRUE(WaitUntil([&] { return Bus->RegistryLists(Address, "parabola"); }));

  ListenForKeys();
  KeysSeen.clear();
  Screen->Key(XK_b);
  // A restarted registry has been seen to report the release twice: each key
  // is looked for, not the exact sequence.
  for (const TKeySeen& K : {TKeySeen{XK_b, true, "b"}, TKeySeen{XK_b, false, "b"}})
    EXPECT_TRUE(WaitUntil([&] {
      Pump();
      return std::find(KeysSeen.begin(), KeysSeen.end(), K) != KeysSeen.end();
    })) << (K.Pressed ? "press" : "release");
}

// So does an accessibility bus that comes back after it died.
TEST_F(Accessibility, TheProgramIsFoundAgainOnAnAccessibilityBusThatComesBack) {
  Launch(true);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Application());
  Bus->KillAccessibilityBus();
  Bus->Launch(true);
  // The client's own connection died with the bus: a fresh process asks.
  const std::string Address = Bus->AccessibilityAddress();
  EXPECT_TRUE(WaitUntil([&] { return Bus->RegistryLists(Address, "parabola"); }));
}

// A reader started later finds the program, and hears where the keyboard is.
TEST_F(Accessibility, AReaderStartedLaterFindsTheProgram) {
  Launch(false);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Focused(F.Client));
  EXPECT_FALSE(Application(1s));
  Listen({"window:activate", "object:state-changed:focused"});
  Bus->SetEnabled(true);
  EXPECT_TRUE(Application());
  EXPECT_TRUE(EventArrives("window:activate", "Form1", 0));
  EXPECT_TRUE(EventArrives("object:state-changed:focused", "рисовать", 1));
}

TEST_F(Accessibility, AtSpiBusAddressIsJoinedAtOnce) {
  Launch(false);
  TFormOnScreen F = OpenParabola({{"AT_SPI_BUS_ADDRESS", Bus->AccessibilityAddress()}});
  EXPECT_TRUE(Application());
}

TEST_F(Accessibility, NoAtBridgeKeepsTheProgramOffTheBus) {
  Launch(true);
  TFormOnScreen F = OpenParabola({{"NO_AT_BRIDGE", "1"}});
  EXPECT_FALSE(Application(1s));
}

TEST_F(Accessibility, ABusThatDiesLeavesTheProgramAsItWas) {
  Launch(true);
  TFormOnScreen F = OpenParabola();
  ASSERT_TRUE(Application());
  Bus->KillAccessibilityBus();
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_EQ(F.Process->Stderr(), "");
}

// No accessibility bus runs, though the session could start one: the program
// must not be what starts it.
TEST_F(Accessibility, NothingStartsTheAccessibilityBusWhereNoneRuns) {
  ASSERT_TRUE(Bus->AccessibilityBusActivatable());
  TFormOnScreen F = OpenParabola();
  PressButton(F);
  EXPECT_TRUE(ShowsFigure(F));
  EXPECT_EQ(CloseAndWait(F), 0);
  EXPECT_FALSE(Bus->AccessibilityBusOwned());
  EXPECT_EQ(F.Process->Stderr(), "");
}

}  // namespace
