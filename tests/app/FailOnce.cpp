// The program's window with a handler that fails on its first press and plots
// the figure on the next: an exception escaping a handler must reach the error
// box and leave the program running. Built as "FailOnce.test", so the
// application's title, which heads the box, is "Failonce".

#include "Application.h"
#include "PlotFigure.h"
#include "StdCtrls.h"

class TFailOnceForm : public TForm {
public:
  TButton* Button1 = nullptr;

  explicit TFailOnceForm(TComponent* Owner) : TForm(Owner, "TFailOnceForm") {
    Published("Button1", Button1);
    Published("Button1Click", &TFailOnceForm::Button1Click);
  }

  void Button1Click(TObject*) {
    if (!Failed) {
      Failed = true;
      throw EOutOfResources("Error creating window device context");
    }
    PlotFigure(Canvas);
  }

private:
  bool Failed = false;
};

TFailOnceForm* FailOnceForm = nullptr;

int main() try {
  Application.Initialize();
  Application.CreateForm(FailOnceForm);
  Application.Run();
  return 0;
} catch (const std::exception& E) {
  Application.ShowFatalException(E);
  return 1;
}
