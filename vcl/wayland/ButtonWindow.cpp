/*
 * Attaches a button to its form for its lifetime and has the form repaint it.
 */
#include "ButtonWindow.h"

#include "FormWindow.h"

TWlButtonWindow::TWlButtonWindow(TButton& AButton, TWlFormWindow& AForm)
    : Form(AForm), FDrawn(AButton) {
  Form.Attach(this);
}

void TWlButtonWindow::Repaint() { Form.PaintButton(*this); }

TWlButtonWindow::~TWlButtonWindow() { Form.Detach(this); }
