#pragma once
// A form as a region of the page: caption, a canvas for the client area, a
// grip to resize it. The canvas's backing store is kept on the page's side.

#include "WindowSystem.h"

class TWebFormWindow : public TFormDriver {
public:
  explicit TWebFormWindow(TForm& AForm);
  ~TWebFormWindow() override;

  void WindowDestroyed() override { Destroyed = true; }
  void Show(TShowCommand Command) override;
  void Hide() override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetPixel(int X, int Y, TColor Color) override;
  TColor GetPixel(int X, int Y) override;
  std::unique_ptr<TWindowDriver> CreateButton(TButton& Button) override;
  // The page's device pixels per CSS pixel, times 96.
  int PixelsPerInch() const override;
  // The form's font, and its client area as background.
  void Refitted() override;
  void PaletteChanged() override;
  // The page's pixel ratio changed: the form is told its new density.
  void DensityChanged();

  TForm& Form;

private:
  bool Destroyed = false;
};
