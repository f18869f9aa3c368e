#include "Accessible.h"

#include <algorithm>

#include "DrawnButton.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "WindowSystem.h"

TAccessibilityListener* AccessibilityListener = nullptr;

namespace {

std::vector<TForm*> ShownForms() {
  std::vector<TForm*> Out;
  for (TComponent* C : Application.Components())
    if (auto* F = dynamic_cast<TForm*>(C); F && F->Visible()) Out.push_back(F);
  // A box the layer shows for the application belongs to no one.
  TForm* Modal = Application.ModalForm();
  if (Modal && Modal->Visible() && std::find(Out.begin(), Out.end(), Modal) == Out.end()) Out.push_back(Modal);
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

bool IsDown(const TButton& B) {
  const TDrawnButton* D = B.Driver() ? B.Driver()->DrawnButton() : nullptr;
  return D && D->Down();
}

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

}  // namespace

TAccessible TAccessible::ApplicationObject() { return {TKind::App, &Application}; }
TAccessible TAccessible::FrameOf(TForm& Form) { return {TKind::Frame, &Form}; }
TAccessible TAccessible::ButtonOf(TButton& Button) { return {TKind::Button, &Button}; }
TAccessible TAccessible::DrawingOf(TForm& Form) { return {TKind::Drawing, &Form}; }
TAccessible TAccessible::TextOf(TForm& Form) { return {TKind::Text, &Form}; }

std::optional<TAccessible> TAccessible::Find(TKind Kind, std::uintptr_t Address) {
  if (Kind == TKind::App) return ApplicationObject();
  for (TForm* F : ShownForms()) {
    if (reinterpret_cast<std::uintptr_t>(F) == Address && (Kind == TKind::Frame || Kind == TKind::Drawing))
      return TAccessible(Kind, F);
    if (reinterpret_cast<std::uintptr_t>(F) == Address && Kind == TKind::Text && !F->Text().empty())
      return TextOf(*F);
    if (Kind == TKind::Button)
      for (TButton* B : ButtonsOf(*F))
        if (reinterpret_cast<std::uintptr_t>(B) == Address) return ButtonOf(*B);
  }
  return std::nullopt;
}

TForm* TAccessible::Form() const {
  switch (FKind) {
    case TKind::Frame:
    case TKind::Drawing:
    case TKind::Text:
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
    case TKind::Text: return TAccessibleRole::Label;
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
      if (!Form()->Text().empty()) Out.push_back(TextOf(*Form()));
      for (TButton* B : ButtonsOf(*Form())) Out.push_back(ButtonOf(*B));
      Out.push_back(DrawingOf(*Form()));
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
  unsigned S = asEnabled | asSensitive | asShowing | asVisible;
  const bool Modal = Application.ModalForm() == F;
  switch (FKind) {
    case TKind::Frame:
      S |= asResizable;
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
      if (IsDown(*B)) S |= asPressed;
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
  TAccessibleRect R{0, 0, F->ClientWidth(), F->ClientHeight()};
  if (FKind == TKind::Button) {
    auto* B = static_cast<TButton*>(Object);
    R = {B->Left, B->Top, B->Width, B->Height};
  }
  if (OnScreen) {
    int X = 0, Y = 0;
    F->ClientOrigin(X, Y);
    R.X += X;
    R.Y += Y;
  }
  return R;
}

int TAccessible::ActionCount() const { return FKind == TKind::Button ? 1 : 0; }

std::string TAccessible::ActionName(int Index) const { return Index < ActionCount() ? "click" : ""; }

std::string TAccessible::ActionDescription(int Index) const {
  return Index < ActionCount() ? "Presses the button" : "";
}

bool TAccessible::DoAction(int Index) const {
  if (Index != 0 || FKind != TKind::Button || !Find(FKind, Address())) return false;
  Press(*static_cast<TButton*>(Object));
  return true;
}
