#include "Forms.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Accessible.h"
#include "CaseMapping.h"
#include "Description.h"
#include "Reader.h"
#include "Resources.h"
#include "DrawnButton.h"
#include "StdCtrls.h"
#include "WindowSystem.h"
#include "WindowSystems.h"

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

}  // namespace

// ---- the canvas -------------------------------------------------------------

void TFormCanvas::SetPixel(int X, int Y, TColor Color) {
  TFormDriver* Driver = Form.FormDriver();
  if (!Driver) throw EOutOfResources("Error creating window device context");
  Driver->SetPixel(X, Y, Color);
  if (AccessibilityListener && X >= 0 && Y >= 0 && X < Driver->ClientWidth() && Y < Driver->ClientHeight())
    Notes.Drawn(X, Y);
}

void TFormCanvas::Describe(const std::string& What) {
  if (!AccessibilityListener) return;
  Notes.Describe(What);
  // Said again even when the words are the same: the drawing is new.
  NotesChanged();
}

// The drawing's words are the drawing's description and the focused button's.
void TFormCanvas::NotesChanged() {
  NotifyAccessibility(TAccessible::DrawingOf(Form), TAccessibleEvent::DescriptionChanged);
  if (TButton* B = Form.FocusedButton())
    NotifyAccessibility(TAccessible::ButtonOf(*B), TAccessibleEvent::DescriptionChanged);
}

void TFormCanvas::Erased(int X, int Y, int Width, int Height, bool More) {
  if (!std::exchange(MoreErased, More)) SaidBefore = Notes.Text();
  Notes.Erased(X, Y, Width, Height);
  if (!More && Notes.Text() != SaidBefore) NotesChanged();
}

TColor TFormCanvas::GetPixel(int X, int Y) {
  TFormDriver* Driver = Form.FormDriver();
  if (!Driver) throw EOutOfResources("Error creating window device context");
  return Driver->GetPixel(X, Y);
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

// ---- the application ----------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr, "TApplication") {}

TApplication::~TApplication() {
  while (!Components().empty()) delete Components().back();
  Released.clear();
  System.reset();
}

void TApplication::Initialize() {
  Title = TitleFromFileName(ExecutablePath());
  Initialize(OpenWindowSystem(Title));
}

void TApplication::Initialize(std::unique_ptr<TWindowSystem> ASystem) {
  if (Title.empty()) Title = TitleFromFileName(ExecutablePath());
  System = std::move(ASystem);
  ShowCommand = System->LauncherShowCommand();
}

TWindowSystem& TApplication::WindowSystem() const {
  if (!System) throw Exception("the window system is not open");
  return *System;
}

void TApplication::AddForm(TForm& Form) {
  Form.ReadDescription();
  if (FMainForm) return;
  FMainForm = &Form;
  Form.CreateHandle();
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show(ShowCommand);
  while (!Terminated) HandleMessage();
}

void TApplication::HandleMessage() {
  WindowSystem().HandleMessage();
  EventDone();
}

void TApplication::EventDone() {
  Released.clear();
  WindowSystem().Present();
}

void TApplication::DispatchInput(TForm& Target, const TInputEvent& Event) {
  TForm* To = &Target;
  const bool Keys = Event.Kind == TInputKind::KeyDown || Event.Kind == TInputKind::KeyUp;
  const bool Focus = Event.Kind == TInputKind::FocusGained || Event.Kind == TInputKind::FocusLost;
  if (Modal && To != Modal && !Focus) {
    if (!Keys) return;
    To = Modal;
  }
  try {
    To->HandleInput(Event);
  } catch (...) {
    HandleCurrentException(To);
  }
}

void TApplication::ReleaseLater(std::unique_ptr<TWindowDriver> Driver) { Released.push_back(std::move(Driver)); }

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
  if (OnException)
    OnException(Sender, E);
  else
    ShowException(E);
}

void TApplication::HandleCurrentException(TObject* Sender) {
  try {
    throw;
  } catch (const std::exception& E) {
    HandleException(Sender, E);
  } catch (...) {
    HandleException(Sender, Exception("an unknown error"));
  }
}

namespace {
// No formatted output: the page's build would carry all of printf for one line.
void WriteErrorLine(const std::string& Title, const char* Message) {
  const std::string Line = Title + ": " + Message + "\n";
  std::fwrite(Line.data(), 1, Line.size(), stderr);
}
}  // namespace

void TApplication::ShowException(const std::exception& E) {
  if (!System) {
    WriteErrorLine(Title, E.what());
    return;
  }
  System->ShowErrorBox(Title, E.what());
}

void TApplication::ShowFatalException(const std::exception& E) {
  WriteErrorLine(Title, E.what());
  try {
    if (System) System->ShowFatalError(Title, E.what());
  } catch (...) {
    // The line on standard error has said it.
  }
}

// ---- rules ------------------------------------------------------------------

std::string TitleFromFileName(const std::string& Path) {
  std::string Name = Path.substr(Path.find_last_of("/\\") + 1);
  Name = Name.substr(0, Name.find('.'));
  return LowerCase(Name, FirstCharacterSize(Name));
}

int ScaleFontHeight(int Height, int ScreenPixelsPerInch, int StoredPixelsPerInch) {
  if (StoredPixelsPerInch <= 0) return Height;
  return static_cast<int>(std::lround(static_cast<double>(Height) * ScreenPixelsPerInch / StoredPixelsPerInch));
}

int ScaleByTextHeight(int Value, int NewTextHeight, int StoredTextHeight) {
  if (StoredTextHeight <= 0) return Value;
  return static_cast<int>(std::lround(static_cast<double>(Value) * NewTextHeight / StoredTextHeight));
}
