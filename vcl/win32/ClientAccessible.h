#pragma once
// A form's client area as a screen reader meets it through the system's
// accessibility API: the system's own object for it, but for the description,
// which says in words what the drawing on it shows, and readers are told each
// time those words change. The button in it stays the system's own.

#include "Win32.h"

// The answer to WM_GETOBJECT for the client area of the form's window, or 0
// for the system's own answer where the system cannot give the object.
LRESULT ClientAccessibleObject(HWND Form, WPARAM W);

// From the first form's window on, readers are told when a drawing's words
// change, and its words are kept for a reader that comes later.
void TellReadersOfDrawings();

// Posted to a form's window when its drawing's words change; the window then
// announces the change from its loop, not from within the repaint or the
// handler that changed them: sent from inside a repaint, the event often
// reached no reader under Wine.
constexpr UINT WordsChangedMessage = WM_APP + 1;
void AnnounceWordsChanged(HWND Form);
