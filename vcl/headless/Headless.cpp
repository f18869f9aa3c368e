#include "Headless.h"

#include <algorithm>

#include "Application.h"
#include "DrawnButton.h"
#include "FontPixels.h"
#include "StdCtrls.h"
#include "Utf8.h"
#include "WindowSystemRegistry.h"

namespace {

// Paints into a form's pixels at an offset: the button's or the form's own.
class THeadlessPainter : public TPainter {
public:
  THeadlessPainter(THeadlessForm& AForm, int AX, int AY) : Form(AForm), OX(AX), OY(AY) {}
  void FillRect(int X, int Y, int Width, int Height, TColor Color) override {
    for (int J = Y; J < Y + Height; ++J)
      for (int I = X; I < X + Width; ++I) Form.SetPixel(OX + I, OY + J, Color);
  }
  void Text(const TFont& Font, int X, int Y, std::string_view Utf8) override {
    Form.Texts.push_back({OX + X, OY + Y, std::string(Utf8)});
    (void)Font;
  }
  TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) override {
    return {static_cast<int>(Utf8Length(Utf8)) * THeadlessWindowSystem::Advance(Font),
            THeadlessWindowSystem::Ascent(Font), THeadlessWindowSystem::Descent(Font)};
  }

private:
  THeadlessForm& Form;
  int OX, OY;
};

class THeadlessButton : public TWindowDriver {
public:
  THeadlessButton(THeadlessForm& AForm, TButton& Button) : Form(AForm), Face(Button) {}
  void Repaint() override {
    THeadlessPainter P(Form, Face.Button().Left, Face.Button().Top);
    Face.Paint(P);
  }

private:
  THeadlessForm& Form;
  TDrawnButton Face;
};

bool Forced() { return false; }
std::unique_ptr<TWindowSystem> Open(const std::string&) { return std::make_unique<THeadlessWindowSystem>(); }
const TRegisteredWindowSystem Registered({"headless", -1, Forced, Open});

}  // namespace

int THeadlessWindowSystem::Advance(const TFont& Font) { return (FontPixels(Font) + 1) / 2; }
int THeadlessWindowSystem::Ascent(const TFont& Font) { return FontPixels(Font) - 1; }
int THeadlessWindowSystem::Descent(const TFont& Font) { return (FontPixels(Font) + 3) / 4; }

THeadlessWindowSystem::~THeadlessWindowSystem() = default;

TTextExtent THeadlessWindowSystem::MeasureText(const TFont& Font, std::string_view Utf8) {
  return {static_cast<int>(Utf8Length(Utf8)) * Advance(Font), Ascent(Font), Descent(Font)};
}

std::unique_ptr<TFormDriver> THeadlessWindowSystem::CreateFormWindow(TForm& Form, TFormDriver* Owner) {
  return std::make_unique<THeadlessForm>(*this, Form, Owner);
}

void THeadlessWindowSystem::HandleMessage() {
  if (Queue.empty()) throw Exception("nothing left to dispatch");
  std::function<void()> Event = std::move(Queue.front());
  Queue.pop_front();
  Application.Guarded(nullptr, Event);
}

void THeadlessWindowSystem::Post(std::function<void()> Event) { Queue.push_back(std::move(Event)); }

void THeadlessWindowSystem::PostPalette(TPaletteKind Kind) {
  Post([Kind] { DesktopPaletteChanged(Kind); });
}

void THeadlessWindowSystem::PostInput(TForm& Form, const TInputEvent& Event) {
  Post([&Form, Event] { Application.DispatchInput(Form, Event); });
}

THeadlessForm* THeadlessWindowSystem::WindowOf(const TForm& Form) const {
  for (THeadlessForm* F : Forms)
    if (&F->Form == &Form) return F;
  return nullptr;
}

TForm* THeadlessWindowSystem::ShownForm(const std::string& Caption) const {
  for (THeadlessForm* F : Forms)
    if (F->Shown && F->Form.Caption == Caption) return &F->Form;
  return nullptr;
}

THeadlessForm::THeadlessForm(THeadlessWindowSystem& ASystem, TForm& AForm, TFormDriver* AOwner)
    : Form(AForm), Owner(AOwner), System(ASystem), Ppi(ASystem.Ppi), Width(std::max(AForm.Width, 1)),
      Height(std::max(AForm.Height, 1)),
      Pixels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), AForm.Color) {
  System.Forms.push_back(this);
}

THeadlessForm::~THeadlessForm() { std::erase(System.Forms, this); }

void THeadlessForm::Show(TShowCommand Command) {
  const bool WasShown = Shown;
  Shown = true;
  ShowCommand = Command;
  if (!WasShown) Repaint();
}

void THeadlessForm::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= Width || Y >= Height) return;
  Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(X)] = Color;
}

TColor THeadlessForm::GetPixel(int X, int Y) {
  if (X < 0 || Y < 0 || X >= Width || Y >= Height) return clBlack;
  return Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(X)];
}

std::unique_ptr<TWindowDriver> THeadlessForm::CreateButton(TButton& Button) {
  return std::make_unique<THeadlessButton>(*this, Button);
}

void THeadlessForm::Repaint() {
  std::fill(Pixels.begin(), Pixels.end(), Form.Color);
  Form.ClientErased(0, 0, Width, Height);
  Texts.clear();
  THeadlessPainter P(*this, 0, 0);
  Form.Paint(P);
  for (TControl* C : Form.Controls())
    if (TWindowDriver* D = C->Driver()) D->Repaint();
}

void THeadlessForm::Resize(int NewWidth, int NewHeight) {
  std::vector<TColor> Kept(static_cast<std::size_t>(NewWidth) * static_cast<std::size_t>(NewHeight), Form.Color);
  for (int Y = 0; Y < std::min(Height, NewHeight); ++Y)
    for (int X = 0; X < std::min(Width, NewWidth); ++X)
      Kept[static_cast<std::size_t>(Y) * static_cast<std::size_t>(NewWidth) + static_cast<std::size_t>(X)] = GetPixel(X, Y);
  Width = NewWidth;
  Height = NewHeight;
  Pixels = std::move(Kept);
}

void THeadlessForm::SetPixelsPerInch(int PixelsPerInch) {
  Ppi = PixelsPerInch;
  Form.DensityChanged(Ppi);
}

void THeadlessForm::Refitted() {
  if (Form.SizeIsClientSize) {
    Width = std::max(Form.Width, 1);
    Height = std::max(Form.Height, 1);
    Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), Form.Color);
  }
  Repaint();
}
