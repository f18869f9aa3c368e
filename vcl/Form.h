#pragma once
// A form: a top-level window with its buttons, fitted to its screen's
// density, and the input routing that presses them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Controls.h"
#include "FormCanvas.h"
#include "Input.h"
#include "WindowSystem.h"

class TButton;
class TPainter;

// A sizeable window, or a box of fixed size over the main form.
enum class TFormBorderStyle { bsSizeable, bsDialog };

class TForm : public TControl {
public:
  TForm(TComponent* AOwner, std::string AClassName = "TForm");
  ~TForm() override;

  TFont FormFont;
  const TFont& Font() const override { return FormFont; }
  int PixelsPerInch = 96;
  int TextHeight = 13;
  bool OldCreateOrder = false;
  // Width and Height give the client area, and the frame is added to them: for
  // a box sized by its contents. A stored form gives its outer size.
  bool SizeIsClientSize = false;
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;

  TCanvas& Canvas;

  // The drawable area, as the window system last reported it.
  int ClientWidth() const;
  int ClientHeight() const;

  void Show(TShowCommand Command = TShowCommand::Normal);
  void Close();
  // Shows the form and runs events until ModalResult is set; returns it.
  int ShowModal();
  int ModalResult = 0;

  // Reads the stored description named for the class (TForm1 reads TFORM1).
  void ReadDescription();
  // The window is on a screen of another density now (moved, or the screen's
  // setting changed): the form is fitted to it by the rule, from the stored
  // values, its controls' windows take their new places, and the client area
  // is painted afresh as background. The same fitting is done when the window
  // is made. Densities beyond MinPixelsPerInch..MaxPixelsPerInch count as
  // the nearest within.
  void DensityChanged(int ScreenPixelsPerInch);

  // The button that keys press: the one first in tab order.
  TButton* FocusedButton() const;
  // The button that Escape presses, if any.
  TButton* CancelButton() const;

  // A form that draws its own face does it here, after the background is painted.
  virtual void Paint(TPainter&) {}
  // What a form that paints text says in it, for a reader (a message box's message).
  virtual std::string Text() const { return {}; }
  // Where that text stands in the client area; empty where there is none.
  struct TTextRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
  };
  virtual TTextRect TextRect() const { return {}; }
  // Input from the window system, routed to the buttons: the pointer to the
  // one under it (and to the held one till it comes up), Space to the focused
  // button, Enter clicks it, Escape clicks the cancel button.
  void HandleInput(const TInputEvent& Event);
  // The window system destroyed the form's window: the form is closed for good.
  void WindowDestroyed() override;

  bool AcceptsControls() const override { return true; }
  TFormDriver* ContainerDriver() const override { return FormDriver(); }
  TFormDriver* FormDriver() const;

  // Shown by the window system, and holding the keyboard.
  bool Visible() const { return FVisible; }
  bool Active() const { return FActive; }
  // The window system says the form got or lost the keyboard.
  void SetActive(bool AActive);
  // The window system repainted this part of the client area.
  void ClientErased(int X, int Y, int W, int H, bool More = false) { FCanvas.Erased(X, Y, W, H, More); }
  // What the client area shows, in words.
  std::string Drawing() const { return FCanvas.Described(); }
  // The client area's top-left corner on the screen.
  void ClientOrigin(int& X, int& Y) const;

protected:
  std::unique_ptr<TWindowDriver> CreateDriver() override;
  // A form laid out by its contents (the error box) lays itself out here from
  // its font, once the font is fitted to a density.
  virtual void Arrange() {}
  // A length of the stored layout at the density the form is fitted to: by
  // the text height in the fitted font over the stored one.
  int Scaled(int Value) const;

private:
  // The rule itself: the font by the density, the controls by the text height.
  void FitToDensity(int ScreenPixelsPerInch);
  void SetVisible(bool AVisible);
  TButton* ButtonAt(int X, int Y) const;
  TFormCanvas FCanvas;
  // The drawing's words are the drawing's description and the focused button's.
  void DrawingNotesChanged();
  // What the description stored, which every scaling starts from; a form
  // built in code counts what it has when first scaled.
  void KeepStoredValues();
  bool Stored = false;
  struct TStoredBounds {
    int Left, Top, Width, Height;
  };
  int StoredFontHeight = 0, StoredPixelsPerInch = 96, StoredTextHeight = 13;
  std::vector<std::pair<TControl*, TStoredBounds>> StoredBounds;
  TButton* Captured = nullptr;  // pressed with the pointer, till it comes up
  bool FVisible = false;
  bool FActive = false;
};
