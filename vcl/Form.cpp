/*
 * Takes a form from its stored description to a live window. ReadDescription fills the properties
 * and keeps the stored layout; Show makes the window through CreateDriver, which first fits that
 * layout to the screen's density; HandleInput then turns window events into calls on the form's
 * buttons. Each fit starts from the stored values, so they must be taken before the font, text
 * height or children's bounds are scaled. SetVisible and SetActive notify accessibility only when
 * the state really changes.
 */
#include "Form.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "AccessibleEvents.h"
#include "Application.h"
#include "Description.h"
#include "PropertyConvert.h"
#include "Reader.h"
#include "Resources.h"
#include "Scaling.h"
#include "StdCtrls.h"
#include "WindowSystem.h"

TForm::TForm(TComponent* AOwner, std::string AClassName)
    : TControl(AOwner, std::move(AClassName)), Canvas(FCanvas), FCanvas(*this, [this] { DrawingNotesChanged(); }) {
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
  // Hidden first, while FocusedButton can still find the buttons, so that the loss of activation
  // is reported for the focused one too.
  SetVisible(false);
  // Owned controls go first, while the form's window still exists.
  while (!Components().empty()) delete Components().back();
  DestroyHandle();
}

// The cast holds because CreateDriver makes a TFormDriver for a form; an override must do the
// same.
TFormDriver* TForm::FormDriver() const { return static_cast<TFormDriver*>(Driver()); }

// Fitted before the window is made, so that it is made at its size with its
// font; and again where the window finds itself on another screen.
std::unique_ptr<TWindowDriver> TForm::CreateDriver() {
  TWindowSystem& System = Application.WindowSystem();
  FitToDensity(System.NewWindowPixelsPerInch());
  std::unique_ptr<TFormDriver> Window = System.CreateFormWindow(*this);
  // The window may open on a screen of another density than the one expected. The clamp matches
  // FitToDensity's, so a density beyond the limits does not count as a mismatch and cause a second
  // fit.
  if (const int Actual = std::clamp(Window->PixelsPerInch(), MinPixelsPerInch, MaxPixelsPerInch);
      Actual != PixelsPerInch) {
    FitToDensity(Actual);
    Window->Refitted();
  }
  return Window;
}

int TForm::ClientWidth() const { return FormDriver() ? FormDriver()->ClientWidth() : Width; }

int TForm::ClientHeight() const { return FormDriver() ? FormDriver()->ClientHeight() : Height; }

void TForm::ReadDescription() {
  std::string Resource = ClassName();
  for (char& C : Resource) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  std::string_view Text;
  if (!FindBuiltIn(Resource, Text)) throw EReadError("no stored description " + Resource);
  try {
    ReadComponent(*this, ParseDescription(Text));
  } catch (const EReadError& E) {
    throw EReadError("description " + Resource + ", " + E.what());
  }
  KeepStoredValues();
}

void TForm::KeepStoredValues() {
  StoredFontHeight = FormFont.Height;
  StoredPixelsPerInch = PixelsPerInch;
  StoredTextHeight = TextHeight;
  StoredBounds.clear();
  // Only direct children are kept; a control placed on the form later is not in the list, and
  // FitToDensity leaves its bounds alone.
  for (TControl* C : Controls()) StoredBounds.push_back({C, {C->Left, C->Top, C->Width, C->Height}});
  Stored = true;
}

// Always from the stored values, so that moving between densities and back
// returns to the same places and sizes, with no rounding piled up.
void TForm::FitToDensity(int ScreenPpi) {
  ScreenPpi = std::clamp(ScreenPpi, MinPixelsPerInch, MaxPixelsPerInch);
  // A form built in code, with no description, takes its current values as the stored ones at its
  // first fit.
  if (!Stored) KeepStoredValues();
  FormFont.Height = ScaleFontHeight(StoredFontHeight, ScreenPpi, StoredPixelsPerInch);
  // At the stored density nothing is measured and both text heights stay equal, so a font that
  // measures differently here does not shift the layout.
  int NewTextHeight = StoredTextHeight;
  if (ScreenPpi != StoredPixelsPerInch) {
    TTextExtent Text = Application.WindowSystem().MeasureText(FormFont, "0");
    NewTextHeight = Text.Ascent + Text.Descent;
  }
  for (auto& [C, B] : StoredBounds) {
    C->Left = ScaleByTextHeight(B.Left, NewTextHeight, StoredTextHeight);
    C->Top = ScaleByTextHeight(B.Top, NewTextHeight, StoredTextHeight);
    C->Width = ScaleByTextHeight(B.Width, NewTextHeight, StoredTextHeight);
    C->Height = ScaleByTextHeight(B.Height, NewTextHeight, StoredTextHeight);
  }
  TextHeight = NewTextHeight;
  PixelsPerInch = ScreenPpi;
  // Last, because an override may lay out with Scaled, which reads the TextHeight set just above.
  Arrange();
}

int TForm::Scaled(int Value) const { return ScaleByTextHeight(Value, TextHeight, StoredTextHeight); }

void TForm::DensityChanged(int ScreenPpi) {
  FitToDensity(ScreenPpi);
  TFormDriver* Window = FormDriver();
  if (!Window) return;
  for (TControl* C : Controls())
    if (TWindowDriver* D = C->Driver()) D->Fit();
  Window->Refitted();
}

void TForm::DrawingNotesChanged() {
  NotifyAccessibility(TAccessibleKind::Drawing, *this, TAccessibleEvent::DescriptionChanged);
  if (TButton* B = FocusedButton())
    NotifyAccessibility(TAccessibleKind::Button, *B, TAccessibleEvent::DescriptionChanged);
}

void TForm::Show(TShowCommand Command) {
  CreateHandle();
  FormDriver()->Show(Command);
  SetVisible(true);
  Application.WindowSystem().Present();
}

// What closing means depends on the form's role. A modal form only sets ModalResult, and ShowModal
// hides it once its loop sees that; the main form ends the application; another form is hidden but
// keeps its window. The modal test comes first, so a main form shown modally ends its loop, not
// the application.
void TForm::Close() {
  if (Application.ModalForm() == this) {
    ModalResult = mrCancel;
  } else if (Application.MainForm() == this) {
    Application.Terminate();
  } else if (FormDriver()) {
    FormDriver()->Hide();
    SetVisible(false);
  }
}

void TForm::SetVisible(bool AVisible) {
  if (FVisible == AVisible) return;
  if (!AVisible) SetActive(false);
  FVisible = AVisible;
  NotifyAccessibility(TAccessibleKind::Frame, *this, TAccessibleEvent::Shown, AVisible);
}

void TForm::SetActive(bool AActive) {
  if (FActive == AActive) return;
  FActive = AActive;
  NotifyAccessibility(TAccessibleKind::Frame, *this, TAccessibleEvent::Activated, AActive);
  if (TButton* B = FocusedButton()) NotifyAccessibility(TAccessibleKind::Button, *B, TAccessibleEvent::Focused, AActive);
}

void TForm::ClientOrigin(int& X, int& Y) const {
  X = Y = 0;
  if (FormDriver()) FormDriver()->ClientOrigin(X, Y);
}

// Runs a nested message loop until ModalResult is set or the application terminates; in the latter
// case the result can still be mrNone. Application.Modal is put back even when an exception leaves
// the loop, so a modal form opened from another hands back to the outer one.
TModalResult TForm::ShowModal() {
  TForm* Outer = Application.Modal;
  Application.Modal = this;
  ModalResult = mrNone;
  try {
    Show();
    while (!ModalResult && !Application.IsTerminated()) Application.HandleMessage();
  } catch (...) {
    Application.Modal = Outer;
    throw;
  }
  Application.Modal = Outer;
  if (FormDriver()) FormDriver()->Hide();
  SetVisible(false);
  return ModalResult;
}

void TForm::WindowDestroyed() {
  SetVisible(false);
  TControl::WindowDestroyed();
  if (Application.MainForm() == this) Application.Terminate();
  // No window is left to answer from, so ShowModal's loop is ended as if cancelled.
  if (Application.ModalForm() == this) ModalResult = mrCancel;
}

// No focus is stored here: the button with the lowest TabOrder of zero or more stands for it. Of
// orders 2, 0 and -1 the 0 wins, and a tie goes to the earlier one in Controls.
TButton* TForm::FocusedButton() const {
  TButton* Best = nullptr;
  for (TControl* C : Controls())
    if (auto* B = dynamic_cast<TButton*>(C); B && B->TabOrder >= 0 && (!Best || B->TabOrder < Best->TabOrder)) Best = B;
  return Best;
}

TButton* TForm::CancelButton() const {
  for (TControl* C : Controls())
    if (auto* B = dynamic_cast<TButton*>(C); B && B->Cancel) return B;
  return nullptr;
}

// Right and bottom edges are exclusive: Left 10 and Width 75 take X from 10 to 84. Where buttons
// overlap, the first in Controls gets the press.
TButton* TForm::ButtonAt(int X, int Y) const {
  for (TControl* C : Controls())
    if (auto* B = dynamic_cast<TButton*>(C); B && X >= B->Left && Y >= B->Top && X < B->Left + B->Width &&
                                             Y < B->Top + B->Height)
      return B;
  return nullptr;
}

TButton* TForm::HeldButton() const {
  for (TControl* C : Controls())
    if (auto* B = dynamic_cast<TButton*>(C); B && B->Held()) return B;
  return nullptr;
}

// A press goes to the button under the pointer, the rest of it to the button it holds.
void TForm::RoutePointer(const TInputEvent& E) {
  // Moves and the release follow the held button even when the pointer is outside it, so X and Y
  // below may be negative or beyond its size. With no button held they are dropped.
  TButton* B = E.Kind == TInputKind::PointerDown ? ButtonAt(E.X, E.Y) : HeldButton();
  if (!B) return;
  const int X = E.X - B->Left, Y = E.Y - B->Top;
  switch (E.Kind) {
    case TInputKind::PointerDown: B->PointerDown(X, Y); break;
    case TInputKind::PointerMove: B->PointerMove(X, Y); break;
    case TInputKind::PointerLeave: B->PointerLeft(); break;
    case TInputKind::PointerUp: B->PointerUp(X, Y); break;
    case TInputKind::PointerLost: B->PointerLost(); break;
    default: break;
  }
}

void TForm::HandleInput(const TInputEvent& E) {
  switch (E.Kind) {
    case TInputKind::PointerDown:
    case TInputKind::PointerMove:
    case TInputKind::PointerLeave:
    case TInputKind::PointerUp:
    case TInputKind::PointerLost:
      RoutePointer(E);
      break;
    case TInputKind::KeyDown:
      if (E.Key == TKey::Escape) {
        if (TButton* Cancel = CancelButton()) Cancel->Click();
      } else if (E.Key == TKey::Enter) {
        if (TButton* B = FocusedButton()) B->Click();
      } else if (E.Key == TKey::Space) {
        if (TButton* B = FocusedButton()) B->SpaceDown();
      }
      break;
    case TInputKind::KeyUp:
      if (E.Key == TKey::Space)
        if (TButton* B = FocusedButton()) B->SpaceUp();
      break;
    case TInputKind::FocusGained:
    case TInputKind::FocusLost:
      SetActive(E.Kind == TInputKind::FocusGained);
      if (TButton* B = FocusedButton()) {
        B->SetFocused(E.Kind == TInputKind::FocusGained);
        // The key-up of a held Space may go elsewhere once the focus has left, so the button is
        // told now.
        if (E.Kind == TInputKind::FocusLost) B->KeyboardLost();
      }
      break;
  }
}
