/*
 * Carries single pixels between the canvas and the driver of the form's window, and while
 * AccessibilityListener is set keeps words for the drawing, calling NotesChanged when a reader
 * should hear them.
 */
#include "FormCanvas.h"

#include <utility>

#include "AccessibleEvents.h"
#include "Controls.h"
#include "WindowSystem.h"

void TFormCanvas::SetPixel(int X, int Y, TColor Color) {
  TFormDriver* Driver = Surface.ContainerDriver();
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

void TFormCanvas::Erased(int X, int Y, int Width, int Height, bool More) {
  // The exchange yields the previous More, so for parts with More true, true, false the words are
  // saved before the first and compared after the last.
  if (!std::exchange(MoreErased, More)) SaidBefore = Notes.Text();
  Notes.Erased(X, Y, Width, Height);
  if (!More && Notes.Text() != SaidBefore) NotesChanged();
}

TColor TFormCanvas::GetPixel(int X, int Y) {
  TFormDriver* Driver = Surface.ContainerDriver();
  if (!Driver) throw EOutOfResources("Error creating window device context");
  return Driver->GetPixel(X, Y);
}
