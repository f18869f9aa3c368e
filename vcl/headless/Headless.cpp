#include "Headless.h"

#include <algorithm>

#include "Application.h"
#include "DrawnButton.h"
#include "StdCtrls.h"
#include "WindowSystems.h"

namespace {

std::size_t CodePoints(std::string_view Utf8) {
  return static_cast<std::size_t>(
      std::count_if(Utf8.begin(), Utf8.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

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
    return {static_cast<int>(CodePoints(Utf8)) * THeadlessWindowSystem::Advance(Font),
            THeadlessWindowSystem::Ascent(Font), THeadlessWindowSystem::Descent(Font)};
  }

private:
  THeadlessForm& Form;
  int OX, OY;
};

class THeadlessButton : public TWindowDriver {
public:
  THeadlessButton(THeadlessForm& AForm, TButton& Button) : Form(AForm), Face(Button, [this] { Paint(); }) {}
  TDrawnButton* DrawnButton() override { return &Face; }
  void Paint() {
    THeadlessPainter P(Form, Face.Button().Left, Face.Button().Top);
    Face.Paint(P);
  }

private:
  THeadlessForm& Form;
  TDrawnButton Face;
};

int FontPixels(const TFont& Font) { return Font.Height < 0 ? -Font.Height : std::max(1, Font.Height * 3 / 4); }

bool Forced() { return false; }
std::unique_ptr<TWindowSystem> Open(const std::string&) { return std::make_unique<THeadlessWindowSystem>(); }
const TRegisteredWindowSystem Registered({"headless", -1, Forced, Open});

}  // namespace

int THeadlessWindowSystem::Advance(const TFont& Font) { return (FontPixels(Font) + 1) / 2; }
int THeadlessWindowSystem::Ascent(const TFont& Font) { return FontPixels(Font) - 1; }
int THeadlessWindowSystem::Descent(const TFont& Font) { return (FontPixels(Font) + 3) / 4; }

THeadlessWindowSystem::~THeadlessWindowSystem() = default;

TTextExtent THeadlessWindowSystem::MeasureText(const TFont& Font, std::string_view Utf8) {
  return {static_cast<int>(CodePoints(Utf8)) * Advance(Font), Ascent(Font), Descent(Font)};
}

std::unique_ptr<TFormDriver> THeadlessWindowSystem::CreateFormWindow(TForm& Form) {
  return std::make_unique<THeadlessForm>(*this, Form);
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

THeadlessForm::THeadlessForm(THeadlessWindowSystem& ASystem, TForm& AForm)
    : Form(AForm), System(ASystem), Ppi(ASystem.Ppi), Width(std::max(AForm.Width, 1)), Height(std::max(AForm.Height, 1)),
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
  for (TControl* C : Form.Controls())
    if (TWindowDriver* D = C->Driver())
      if (TDrawnButton* B = D->DrawnButton()) {
        THeadlessPainter P(*this, C->Left, C->Top);
        B->Paint(P);
      }
  THeadlessPainter P(*this, 0, 0);
  Form.Paint(P);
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
