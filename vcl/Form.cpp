#include "Form.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "Accessible.h"
#include "Application.h"
#include "Description.h"
#include "DrawnButton.h"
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
  SetVisible(false);
  // Owned controls go first, while the form's window still exists.
  while (!Components().empty()) delete Components().back();
  DestroyHandle();
}

TFormDriver* TForm::FormDriver() const { return static_cast<TFormDriver*>(Driver()); }

// Fitted before the window is made, so that it is made at its size with its
// font; and again where the window finds itself on another screen.
std::unique_ptr<TWindowDriver> TForm::CreateDriver() {
  TWindowSystem& System = Application.WindowSystem();
  FitToDensity(System.NewWindowPixelsPerInch());
  std::unique_ptr<TFormDriver> Window = System.CreateFormWindow(*this);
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
  for (TControl* C : Controls()) StoredBounds.push_back({C, {C->Left, C->Top, C->Width, C->Height}});
  Stored = true;
}

// Always from the stored values, so that moving between densities and back
// returns to the same places and sizes, with no rounding piled up.
void TForm::FitToDensity(int ScreenPpi) {
  ScreenPpi = std::clamp(ScreenPpi, MinPixelsPerInch, MaxPixelsPerInch);
  if (!Stored) KeepStoredValues();
  FormFont.Height = ScaleFontHeight(StoredFontHeight, ScreenPpi, StoredPixelsPerInch);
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
  ClientErased(0, 0, ClientWidth(), ClientHeight());
}

void TForm::DrawingNotesChanged() {
  NotifyAccessibility(TAccessible::DrawingOf(*this), TAccessibleEvent::DescriptionChanged);
  if (TButton* B = FocusedButton())
    NotifyAccessibility(TAccessible::ButtonOf(*B), TAccessibleEvent::DescriptionChanged);
}

void TForm::Show(TShowCommand Command) {
  CreateHandle();
  FormDriver()->Show(Command);
  SetVisible(true);
  Application.WindowSystem().Present();
}

void TForm::Close() {
  if (Application.ModalForm() == this) {
    ModalResult = 2;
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
  NotifyAccessibility(TAccessible::FrameOf(*this), TAccessibleEvent::Shown, AVisible);
}

void TForm::SetActive(bool AActive) {
  if (FActive == AActive) return;
  FActive = AActive;
  NotifyAccessibility(TAccessible::FrameOf(*this), TAccessibleEvent::Activated, AActive);
  if (TButton* B = FocusedButton()) NotifyAccessibility(TAccessible::ButtonOf(*B), TAccessibleEvent::Focused, AActive);
}

void TForm::ClientOrigin(int& X, int& Y) const {
  X = Y = 0;
  if (FormDriver()) FormDriver()->ClientOrigin(X, Y);
}

int TForm::ShowModal() {
  TForm* Outer = Application.Modal;
  Application.Modal = this;
  ModalResult = 0;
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
  Captured = nullptr;
  TControl::WindowDestroyed();
  if (Application.MainForm() == this) Application.Terminate();
  if (Application.ModalForm() == this) ModalResult = 2;
}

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

TButton* TForm::ButtonAt(int X, int Y) const {
  for (TControl* C : Controls())
    if (auto* B = dynamic_cast<TButton*>(C); B && X >= B->Left && Y >= B->Top && X < B->Left + B->Width &&
                                             Y < B->Top + B->Height)
      return B;
  return nullptr;
}

namespace {
TDrawnButton* DrawnOf(TButton* B) { return B && B->Driver() ? B->Driver()->DrawnButton() : nullptr; }
}  // namespace

void TForm::HandleInput(const TInputEvent& E) {
  // The held button may have gone since it was pressed.
  if (Captured && std::find(Controls().begin(), Controls().end(), Captured) == Controls().end()) Captured = nullptr;
  switch (E.Kind) {
    case TInputKind::PointerDown:
      Captured = ButtonAt(E.X, E.Y);
      if (TDrawnButton* D = DrawnOf(Captured)) D->PointerDown(E.X - Captured->Left, E.Y - Captured->Top);
      break;
    case TInputKind::PointerMove:
      if (TDrawnButton* D = DrawnOf(Captured)) D->PointerMove(E.X - Captured->Left, E.Y - Captured->Top);
      break;
    case TInputKind::PointerUp:
      if (TButton* B = std::exchange(Captured, nullptr))
        if (TDrawnButton* D = DrawnOf(B)) D->PointerUp(E.X - B->Left, E.Y - B->Top);
      break;
    case TInputKind::PointerLost:
      if (TButton* B = std::exchange(Captured, nullptr))
        if (TDrawnButton* D = DrawnOf(B)) D->PointerLost();
      break;
    case TInputKind::KeyDown:
      if (E.Key == TKey::Escape) {
        if (TButton* Cancel = CancelButton()) Cancel->Click();
      } else if (E.Key == TKey::Enter) {
        if (TButton* B = FocusedButton()) B->Click();
      } else if (E.Key == TKey::Space) {
        if (TDrawnButton* D = DrawnOf(FocusedButton())) D->SpaceDown();
      }
      break;
    case TInputKind::KeyUp:
      if (E.Key == TKey::Space)
        if (TDrawnButton* D = DrawnOf(FocusedButton())) D->SpaceUp();
      break;
    case TInputKind::FocusGained:
    case TInputKind::FocusLost:
      SetActive(E.Kind == TInputKind::FocusGained);
      if (TDrawnButton* D = DrawnOf(FocusedButton())) {
        D->SetFocused(E.Kind == TInputKind::FocusGained);
        if (E.Kind == TInputKind::FocusLost) D->KeyboardLost();
      }
      break;
  }
}
