#pragma once
// Forms and the application object that creates them and runs the event loop.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CanvasNotes.h"
#include "Controls.h"
#include "Graphics.h"
#include "Input.h"

class TForm;
class TButton;
class TFormDriver;
class TPainter;
class TWindowSystem;

// Only two launcher requests change the first appearance of the main form.
enum class TShowCommand { Normal, Maximized, MinimizedNoActivate };

// A sizeable window, or a box of fixed size over the main form.
enum class TFormBorderStyle { bsSizeable, bsDialog };

// Draws straight onto a form's window: nothing is buffered and nothing redrawn later.
class TFormCanvas : public TCanvas {
public:
  explicit TFormCanvas(TForm& AForm) : Form(AForm) {}

  void Describe(const std::string& What) override;
  // What the drawing shows, in words; empty once repaints have erased it.
  std::string Described() const { return Notes.Text(); }
  // More: the window system says more of one repaint follows, and the words
  // change once, after the last, as a reader should hear them.
  void Erased(int X, int Y, int Width, int Height, bool More = false);

protected:
  // Both throw EOutOfResources "Error creating window device context" when the
  // form has no window.
  void SetPixel(int X, int Y, TColor Color) override;
  TColor GetPixel(int X, int Y) override;

private:
  void NotesChanged();
  TForm& Form;
  TCanvasNotes Notes;
  std::string SaidBefore;  // the words before a repaint of several parts
  bool MoreErased = false;
};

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

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Connects to the window system and names the application after its executable.
  void Initialize();
  // The same on a window system of the caller's choosing.
  void Initialize(std::unique_ptr<TWindowSystem> System);
  // The open window system; throws Exception before Initialize.
  TWindowSystem& WindowSystem() const;

  // Creates a form of class T owned by the application, reads its description,
  // and holds it in Reference; if that fails, Reference is cleared and the error
  // goes on. The first form created becomes the main form and gets its window at once.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    try {
      AddForm(*Reference);
    } catch (...) {
      delete Reference;
      Reference = nullptr;
      throw;
    }
  }

  // Shows the main form and dispatches events until it is closed.
  void Run();
  void Terminate() { Terminated = true; }
  bool IsTerminated() const { return Terminated; }

  TForm* MainForm() const { return FMainForm; }
  // The form shown modally just now, which alone takes input; null when none.
  TForm* ModalForm() const { return Modal; }
  std::string Title;
  TShowCommand ShowCommand = TShowCommand::Normal;

  // An exception that escapes an event handler comes here: to OnException when
  // set, else to the error box. Either way the loop goes on.
  std::function<void(TObject* Sender, const std::exception& E)> OnException;
  void HandleException(TObject* Sender, const std::exception& E);
  // The same for the exception being handled, whatever its type: for a
  // window system's event dispatch to call from its catch (...).
  void HandleCurrentException(TObject* Sender);
  // Runs Body, the work of one of Sender's events, and hands an exception
  // that escapes it to HandleCurrentException. Sender is taken before Body
  // runs, since the work may free what Body reaches it through.
  template <class F>
  void Guarded(TObject* Sender, F&& Body) {
    try {
      Body();
    } catch (...) {
      HandleCurrentException(Sender);
    }
  }
  void ShowException(const std::exception& E);
  // An exception that ends the program, for its entry: one line on standard
  // error headed by the title, and a message box too where programs are
  // started without standard error to read (Windows).
  void ShowFatalException(const std::exception& E);

  // Runs one event from the queue, waiting for it, then ends it as EventDone.
  void HandleMessage();
  // The end of every event: drivers released during it are freed and what
  // it drew is presented.
  void EventDone();
  // One event's whole work for a window system that calls in with each event
  // rather than being asked for the next (the page): guarded, then ended.
  template <class F>
  void HandleEvent(TObject* Sender, F&& Body) {
    Guarded(Sender, std::forward<F>(Body));
    EventDone();
  }
  // Input for Target from the window system: while a modal form is up, the
  // others get no pointer and their keys go to it. An exception goes to HandleException.
  void DispatchInput(TForm& Target, const TInputEvent& Event);
  // A driver whose window the system destroyed, kept until the event being
  // dispatched is done with it.
  void ReleaseLater(std::unique_ptr<TWindowDriver> Driver);

private:
  friend class TForm;
  void AddForm(TForm& Form);
  std::unique_ptr<TWindowSystem> System;
  std::vector<std::unique_ptr<TWindowDriver>> Released;
  TForm* FMainForm = nullptr;
  TForm* Modal = nullptr;
  bool Terminated = false;
};

extern TApplication Application;

// The application's title from its executable's path: the part after the last
// separator, cut at its first dot, every letter after the first character in
// lower case by Unicode's mapping, whatever the locale.
std::string TitleFromFileName(const std::string& Path);

// The densities a form is fitted to: up to five times the stored one, beyond
// which the button the rule makes, with its caption, would no longer fit the
// window, which keeps its stored size.
constexpr int MinPixelsPerInch = 48, MaxPixelsPerInch = 480;

// Fitting a form to the screen's density: the font height scales by
// density/stored density; when the text height in that font differs from the
// stored one, child controls' places and sizes scale by new/stored text height.
int ScaleFontHeight(int Height, int ScreenPixelsPerInch, int StoredPixelsPerInch);
int ScaleByTextHeight(int Value, int NewTextHeight, int StoredTextHeight);
