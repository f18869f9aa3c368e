#pragma once
// A form's canvas: draws straight onto the form's window, nothing buffered
// and nothing redrawn later.

#include <functional>
#include <string>
#include <utility>

#include "CanvasNotes.h"
#include "Graphics.h"

class TControl;

class TFormCanvas : public TCanvas {
public:
  // Surface's window is drawn on; NotesChanged is called when the words for
  // the drawing change, for the form to tell a reader.
  TFormCanvas(TControl& ASurface, std::function<void()> ANotesChanged)
      : Surface(ASurface), NotesChanged(std::move(ANotesChanged)) {}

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
  TControl& Surface;
  std::function<void()> NotesChanged;
  TCanvasNotes Notes;
  std::string SaidBefore;  // the words before a repaint of several parts
  bool MoreErased = false;
};
