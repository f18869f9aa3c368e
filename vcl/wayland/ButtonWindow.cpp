/*
 * Keeps a button in its form's list for its lifetime and repaints through the form.
 */
#include "ButtonWindow.h"

#include "FormWindow.h"

TWlButtonWindow::TWlButtonWindow(TButton& AButton, TWlFormWindow& AForm)
    : Form(AForm), FDrawn(AButton, [this] { Form.PaintButton(*this); }) {
  Form.Attach(this);
}

TWlButtonWindow::~TWlButtonWindow() { Form.Detach(this); }
