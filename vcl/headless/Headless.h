#pragma once
// A window system with no screen: forms are bitmaps in memory and input is
// what the caller posts. Tests drive the layer's own logic through it.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "DesktopPalette.h"
#include "Input.h"
#include "WindowSystem.h"

class THeadlessForm;

struct THeadlessText {
  int X, Y;  // the baseline's left end, in the form's client coordinates
  std::string Text;
};

class THeadlessWindowSystem : public TWindowSystem {
public:
  explicit THeadlessWindowSystem(int PixelsPerInch = 96) : Ppi(PixelsPerInch) {}
  ~THeadlessWindowSystem() override;

  // Text is measured as if every character were a box: Advance(Font) wide,
  // Ascent + Descent high, all from the font's height alone.
  static int Advance(const TFont& Font);
  static int Ascent(const TFont& Font);
  static int Descent(const TFont& Font);

  // New windows open at this density; each window's own may change later (SetPixelsPerInch).
  int NewWindowPixelsPerInch() override { return Ppi; }
  void SetNewWindowPixelsPerInch(int PixelsPerInch) { Ppi = PixelsPerInch; }
  TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) override;
  std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form, TFormDriver* Owner) override;
  // Runs the next posted event; throws Exception when none is left, so that
  // a loop waiting for more fails instead of hanging.
  void HandleMessage() override;
  void Present() override { ++Presents; }

  // Queued for HandleMessage, in order.
  void Post(std::function<void()> Event);
  void PostInput(TForm& Form, const TInputEvent& Event);
  // The desktop asks for another palette: said as the next event.
  void PostPalette(TPaletteKind Kind);
  std::size_t Pending() const { return Queue.size(); }

  // The window of a form, null while it has none.
  THeadlessForm* WindowOf(const TForm& Form) const;
  // The shown form whose caption is Caption, null when none.
  TForm* ShownForm(const std::string& Caption) const;

  int Presents = 0;

private:
  friend class THeadlessForm;
  int Ppi;
  std::deque<std::function<void()>> Queue;
  std::vector<THeadlessForm*> Forms;
};

class THeadlessForm : public TFormDriver {
public:
  THeadlessForm(THeadlessWindowSystem& System, TForm& Form, TFormDriver* Owner);
  ~THeadlessForm() override;

  void WindowDestroyed() override { Destroyed = true; }
  void Show(TShowCommand Command) override;
  void Hide() override { Shown = false; }
  int ClientWidth() const override { return Width; }
  int ClientHeight() const override { return Height; }
  void SetPixel(int X, int Y, TColor Color) override;
  TColor GetPixel(int X, int Y) override;
  std::unique_ptr<TWindowDriver> CreateButton(TButton& Button) override;
  int PixelsPerInch() const override { return Ppi; }
  // A box sized by its contents takes its new size; all is repainted.
  void Refitted() override;
  void PaletteChanged() override { Repaint(); }

  // The window is on a screen of another density now.
  void SetPixelsPerInch(int PixelsPerInch);
  // The system repaints the whole client area: background, buttons, face.
  void Repaint();
  // The user resizes the client area; what stays visible is kept.
  void Resize(int NewWidth, int NewHeight);

  TForm& Form;
  // The window it was made to stand over, as the layer handed it; only to
  // compare with, as it may be gone.
  const TFormDriver* const Owner;
  bool Shown = false;
  bool Destroyed = false;
  TShowCommand ShowCommand = TShowCommand::Normal;
  std::vector<THeadlessText> Texts;  // drawn since the last repaint

private:
  THeadlessWindowSystem& System;
  int Ppi;
  int Width, Height;
  std::vector<TColor> Pixels;
};
