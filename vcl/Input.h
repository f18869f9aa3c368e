#pragma once
// Input as the layer sees it, whatever the window system: a backend turns its
// native events into these and hands them to Application.DispatchInput.

enum class TKey { Other, Space, Enter, Escape };

enum class TInputKind {
  PointerDown,   // the primary pointer button went down at (X, Y)
  PointerMove,   // the pointer is at (X, Y); while it is held, also outside the window
  PointerLeave,  // the pointer left the button it was over, for a system that tells no more (X's crossings)
  PointerUp,     // the primary pointer button came up at (X, Y)
  PointerLost,   // the rest of a press will not come here (grab taken, window hidden)
  KeyDown,       // Key went down, or repeats while held
  KeyUp,         // Key came up for good (never a repeat's release)
  FocusGained,       // the form got the keyboard
  FocusLost,      // the form lost the keyboard: a held key's release goes elsewhere
};

struct TInputEvent {
  TInputKind Kind;
  int X = 0, Y = 0;  // pointer events: the form's client coordinates
  TKey Key = TKey::Other;
};
