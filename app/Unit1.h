#pragma once
// The main window: one button that plots the figure.

#include "Form.h"
#include "StdCtrls.h"

class TForm1 : public TForm {
public:
  TButton* Button1 = nullptr;

  explicit TForm1(TComponent* Owner);
  void Button1Click(TObject* Sender);
};

extern TForm1* Form1;
