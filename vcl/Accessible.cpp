#include "Accessible.h"

#include <algorithm>

#include "Application.h"
#include "Form.h"
#include "StdCtrls.h"
#include "WindowSystem.h"

namespace {

std::vector<TForm*> ShownForms() {
  std::vector<TForm*> Out = Application.Forms();
  std::erase_if(Out, [](const TForm* F) { return !F->Visible(); });
  return Out;
}

std::vector<TButton*> ButtonsOf(const TForm& Form) {
  std::vector<TButton*> Out;
  for (TControl* C : Form.Controls())
    if (auto* B = dynamic_cast<TButton*>(C)) Out.push_back(B);
  return Out;
}

TForm* FormOf(TControl* C) {
  while (C && C->Parent()) C = C->Parent();
  return dynamic_cast<TForm*>(C);
}

// Numbers handed out to objects: kept while the object is shown, so that a
// number never names a second object even where memory is reused.
struct TNumbered {
  TAccessible::TKind Kind;
  TComponent* Object;
  std::uint32_t Number;
};
// Outlives every form: forms still notify as the application ends.
std::vector<TNumbered>& Numbered = *new std::vector<TNumbered>;
std::uint32_t LastNumber = 0;

bool StillShown(const TNumbered& N) {
  for (TForm* F : ShownForms()) {
    if (N.Object == F) return N.Kind != TAccessible::TKind::Button;
    for (TButton* B : ButtonsOf(*F))
      if (N.Object == B) return N.Kind == TAccessible::TKind::Button;
  }
  return false;
}

void ForgetGone() { std::erase_if(Numbered, [](const TNumbered& N) { return !StillShown(N); }); }

// The pointer's press and release in its middle, through the same way the
// pointer's own come: a modal form elsewhere refuses them, and an exception
// from the handler goes to the application.
void Press(TButton& B) {
  TForm* F = FormOf(&B);
  if (!F) return;
  const int X = B.Left + B.Width / 2, Y = B.Top + B.Height / 2;
  Application.DispatchInput(*F, {TInputKind::PointerDown, X, Y});
  Application.DispatchInput(*F, {TInputKind::PointerUp, X, Y});
}

constexpr std::pair<TAccessible::TKind, TTitleBox> TitleBoxes[] = {{TAccessible::TKind::Minimize, TTitleBox::Minimize},
                                                                   {TAccessible::TKind::Maximize, TTitleBox::Maximize},
                                                                   {TAccessible::TKind::Close, TTitleBox::Close}};

TTitleBox BoxOf(TAccessible::TKind Kind) {
  for (auto [K, Box] : TitleBoxes)
    if (K == Kind) return Box;
  return TTitleBox::Close;
}

// The parts of the title bar the form's window draws, left to right, with
// their places; none where it draws none.
std::vector<std::pair<TAccessible::TKind, TAccessibleRect>> TitleParts(TForm& F) {
  TTitleBar Bar;
  if (!F.FormDriver() || !F.FormDriver()->DrawnTitleBar(Bar)) return {};
  auto Rect = [](const TTitleBar::TPlace& P) { return TAccessibleRect{P.X, P.Y, P.Width, P.Height}; };
  std::vector<std::pair<TAccessible::TKind, TAccessibleRect>> Out{{TAccessible::TKind::Caption, Rect(Bar.Caption)}};
  for (const auto& [Box, Place] : Bar.Boxes)
    for (auto [K, B] : TitleBoxes)
      if (B == Box) Out.push_back({K, Rect(Place)});
  return Out;
}

std::optional<TAccessibleRect> TitlePlace(TForm& F, TAccessible::TKind Kind) {
  for (const auto& [K, Place] : TitleParts(F))
    if (K == Kind) return Place;
  return std::nullopt;
}

}  // namespace

TAccessible TAccessible::ApplicationObject() { return {TKind::App, &Application}; }
TAccessible TAccessible::FrameOf(TForm& Form) { return {TKind::Frame, &Form}; }
TAccessible TAccessible::ButtonOf(TButton& Button) { return {TKind::Button, &Button}; }
TAccessible TAccessible::DrawingOf(TForm& Form) { return {TKind::Drawing, &Form}; }
TAccessible TAccessible::TextOf(TForm& Form) { return {TKind::Text, &Form}; }
TAccessible TAccessible::TitlePartOf(TForm& Form, TKind Part) { return {Part, &Form}; }

bool TAccessible::IsTitlePart() const {
  return FKind == TKind::Caption || FKind == TKind::Minimize || FKind == TKind::Maximize || FKind == TKind::Close;
}

std::optional<TAccessible> TAccessible::Find(TKind Kind, std::uint32_t Number) {
  if (Kind == TKind::App) return ApplicationObject();
  ForgetGone();
  for (const TNumbered& N : Numbered)
    if (N.Kind == Kind && N.Number == Number) {
      const TAccessible A(Kind, N.Object);
      // The form's parts it has: a drawing where it paints no text, a label where it does.
      if (Kind == TKind::Drawing && !A.Form()->Text().empty()) return std::nullopt;
      if (Kind == TKind::Text && A.Form()->Text().empty()) return std::nullopt;
      if (A.IsTitlePart() && !TitlePlace(*A.Form(), Kind)) return std::nullopt;
      return A;
    }
  return std::nullopt;
}

std::uint32_t TAccessible::Number() const {
  if (FKind == TKind::App) return 0;
  for (const TNumbered& N : Numbered)
    if (N.Kind == FKind && N.Object == Object) return N.Number;
  ForgetGone();
  Numbered.push_back({FKind, Object, ++LastNumber});
  return LastNumber;
}

TForm* TAccessible::Form() const {
  switch (FKind) {
    case TKind::Frame:
    case TKind::Drawing:
    case TKind::Text:
    case TKind::Caption:
    case TKind::Minimize:
    case TKind::Maximize:
    case TKind::Close:
      return static_cast<TForm*>(Object);
    case TKind::Button:
      return FormOf(static_cast<TButton*>(Object));
    default:
      return nullptr;
  }
}

TAccessibleRole TAccessible::Role() const {
  switch (FKind) {
    case TKind::App: return TAccessibleRole::App;
    case TKind::Frame:
      // A box with a message is an alert, which a reader reads out whole.
      if (Application.MainForm() == Object) return TAccessibleRole::Frame;
      return Form()->Text().empty() ? TAccessibleRole::Dialog : TAccessibleRole::Alert;
    case TKind::Button: return TAccessibleRole::PushButton;
    case TKind::Drawing: return TAccessibleRole::DrawingArea;
    case TKind::Text:
    case TKind::Caption: return TAccessibleRole::Label;
    case TKind::Minimize:
    case TKind::Maximize:
    case TKind::Close: return TAccessibleRole::PushButton;
  }
  return TAccessibleRole::App;
}

std::string TAccessible::Name() const {
  switch (FKind) {
    case TKind::App: return Application.Title;
    case TKind::Frame: return Form()->Caption;
    case TKind::Button: return static_cast<TButton*>(Object)->Caption;
    case TKind::Drawing: return {};
    case TKind::Text: return Form()->Text();
    case TKind::Caption: return Form()->Caption;
    case TKind::Minimize: return "Minimize";
    case TKind::Maximize: return "Maximize";
    case TKind::Close: return "Close";
  }
  return {};
}

std::string TAccessible::Description() const {
  switch (FKind) {
    case TKind::Drawing:
      return Form()->Drawing();
    case TKind::Button:
      // What the form's drawing shows: a reader speaks this of the focused
      // button when it changes, and so says what a press did.
      return Form()->FocusedButton() == Object ? Form()->Drawing() : std::string();
    default:
      return {};
  }
}

std::optional<TAccessible> TAccessible::Parent() const {
  switch (FKind) {
    case TKind::App: return std::nullopt;
    case TKind::Frame: return ApplicationObject();
    default: return FrameOf(*Form());
  }
}

std::vector<TAccessible> TAccessible::Children() const {
  std::vector<TAccessible> Out;
  switch (FKind) {
    case TKind::App:
      for (TForm* F : ShownForms()) Out.push_back(FrameOf(*F));
      break;
    case TKind::Frame:
      // The title bar first, where the window draws its own, as it reads.
      for (const auto& Part : TitleParts(*Form())) Out.push_back(TitlePartOf(*Form(), Part.first));
      // A box with a message has the message and its buttons; a form that
      // paints no text has its buttons and what is drawn on it.
      if (!Form()->Text().empty()) Out.push_back(TextOf(*Form()));
      for (TButton* B : ButtonsOf(*Form())) Out.push_back(ButtonOf(*B));
      if (Form()->Text().empty()) Out.push_back(DrawingOf(*Form()));
      break;
    default:
      break;
  }
  return Out;
}

int TAccessible::IndexInParent() const {
  const std::optional<TAccessible> P = Parent();
  if (!P) return -1;
  const std::vector<TAccessible> Siblings = P->Children();
  for (std::size_t I = 0; I < Siblings.size(); ++I)
    if (Siblings[I] == *this) return static_cast<int>(I);
  return -1;
}

unsigned TAccessible::States() const {
  TForm* F = Form();
  if (FKind == TKind::App) return 0;
  if (!F || !F->Visible()) return 0;
  unsigned S = asShowing | asVisible;
  // The title bar's boxes act under a modal box too; they take no keyboard.
  if (IsTitlePart()) return S | asEnabled | asSensitive;
  // What a modal box blocks takes no input.
  if (!Blocked()) S |= asEnabled | asSensitive;
  const bool Modal = Application.ModalForm() == F;
  switch (FKind) {
    case TKind::Frame:
      // A box of fixed size, the error box among them, cannot be resized.
      if (F->BorderStyle == TFormBorderStyle::bsSizeable) S |= asResizable;
      if (Modal) S |= asModal;
      if (F->Active()) S |= asActive;
      break;
    case TKind::Button: {
      auto* B = static_cast<TButton*>(Object);
      S |= asFocusable;
      if (F->FocusedButton() == B) {
        S |= asDefault;
        if (F->Active()) S |= asFocused;
      }
      if (B->Down()) S |= asPressed;
      break;
    }
    default:
      break;
  }
  return S;
}

TAccessibleRect TAccessible::Extents(bool OnScreen) const {
  TForm* F = Form();
  if (!F) return {};
  const int Width = F->ClientWidth(), Height = F->ClientHeight();
  TAccessibleRect R{0, 0, Width, Height};
  switch (FKind) {
    case TKind::Button: {
      auto* B = static_cast<TButton*>(Object);
      R = {B->Left, B->Top, B->Width, B->Height};
      break;
    }
    case TKind::Drawing:
      // The largest rectangle of the client area that no button covers.
      for (TButton* B : ButtonsOf(*F)) {
        const int Right = std::clamp(B->Left + B->Width, 0, Width), Bottom = std::clamp(B->Top + B->Height, 0, Height);
        const int Left = std::clamp(B->Left, 0, Width), Top = std::clamp(B->Top, 0, Height);
        const TAccessibleRect Sides[] = {{R.X, R.Y, R.Width, std::max(0, Top - R.Y)},
                                         {R.X, Bottom, R.Width, std::max(0, R.Y + R.Height - Bottom)},
                                         {R.X, R.Y, std::max(0, Left - R.X), R.Height},
                                         {Right, R.Y, std::max(0, R.X + R.Width - Right), R.Height}};
        // A button outside the rectangle leaves it whole.
        if (Right <= R.X || Bottom <= R.Y || Left >= R.X + R.Width || Top >= R.Y + R.Height) continue;
        R = *std::max_element(std::begin(Sides), std::end(Sides), [](const TAccessibleRect& P, const TAccessibleRect& Q) {
          return static_cast<long>(P.Width) * P.Height < static_cast<long>(Q.Width) * Q.Height;
        });
        if (R.X + R.Width > Width) R.Width = Width - R.X;
        if (R.Y + R.Height > Height) R.Height = Height - R.Y;
      }
      break;
    case TKind::Text: {
      const TForm::TTextRect T = F->TextRect();
      R = {T.X, T.Y, T.Width, T.Height};
      break;
    }
    case TKind::Caption:
    case TKind::Minimize:
    case TKind::Maximize:
    case TKind::Close:
      R = TitlePlace(*F, FKind).value_or(TAccessibleRect{});
      break;
    default:
      break;
  }
  if (OnScreen) {
    int X = 0, Y = 0;
    F->ClientOrigin(X, Y);
    R.X += X;
    R.Y += Y;
    if (FKind == TKind::Frame && F->FormDriver()) {
      int Left = 0, Right = 0, Top = 0, Bottom = 0;
      if (F->FormDriver()->FrameExtents(Left, Right, Top, Bottom))
        R = {R.X - Left, R.Y - Top, R.Width + Left + Right, R.Height + Top + Bottom};
    }
  }
  return R;
}

bool TAccessible::Blocked() const {
  TForm* Modal = Application.ModalForm();
  return Modal && Modal->Visible() && Modal != Form();
}

bool TAccessible::GrabFocus() const {
  if ((FKind != TKind::Button && FKind != TKind::Frame) || !Find(FKind, Number()) || Blocked()) return false;
  TForm* F = Form();
  if (F->FormDriver()) F->FormDriver()->Activate();
  return true;
}

int TAccessible::ActionCount() const { return FKind == TKind::Button || IsTitleBox() ? 1 : 0; }

std::string TAccessible::ActionName(int Index) const { return Index >= 0 && Index < ActionCount() ? "click" : ""; }

std::string TAccessible::ActionDescription(int Index) const {
  if (Index < 0 || Index >= ActionCount()) return "";
  switch (FKind) {
    case TKind::Minimize: return "Minimizes the window";
    case TKind::Maximize: return "Maximizes the window, or restores it";
    case TKind::Close: return "Closes the window";
    default: return "Presses the button";
  }
}

bool TAccessible::CanDoAction(int Index) const {
  if (Index != 0 || ActionCount() == 0 || !Find(FKind, Number())) return false;
  // The frame's boxes are the window's, which a modal box does not block.
  return IsTitleBox() || !Blocked();
}

bool TAccessible::DoAction(int Index) const {
  if (!CanDoAction(Index)) return false;
  if (IsTitleBox())
    Form()->FormDriver()->PressTitleBox(BoxOf(FKind));
  else
    Press(*static_cast<TButton*>(Object));
  return true;
}

void TAccessibilityListener::Notified(TAccessibleKind Kind, TComponent& Object, TAccessibleEvent Event, bool On) {
  Notify(TAccessible(Kind, &Object), Event, On);
}
