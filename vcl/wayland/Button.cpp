#include "Button.h"

#include "FormWindow.h"

TWlButton::TWlButton(TButton& AButton, TWlFormWindow& AForm)
    : Form(AForm), FFace(AButton) {
  Form.Attach(this);
}

void TWlButton::Repaint() { Form.PaintButton(*this); }

TWlButton::~TWlButton() { Form.Detach(this); }
