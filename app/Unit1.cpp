#include "Unit1.h"

#include "PlotFigure.h"

TForm1* Form1 = nullptr;

// The layout and the binding of Button1Click live in the stored description
// (Unit1.form); here the form only names what it publishes to it.
TForm1::TForm1(TComponent* Owner) : TForm(Owner, "TForm1") {
  Published("Button1", Button1);
  Published("Button1Click", &TForm1::Button1Click);
}

void TForm1::Button1Click(TObject*) { PlotFigure(Canvas); }
