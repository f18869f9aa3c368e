// A program whose form has no stored description: it fails before any window
// shows, which on Windows its user must see in a box, not only on standard error.

#include "Application.h"

class TNoDescriptionForm : public TForm {
public:
  explicit TNoDescriptionForm(TComponent* Owner) : TForm(Owner, "TNoDescriptionForm") {}
};

TNoDescriptionForm* NoDescriptionForm = nullptr;

int main() try {
  Application.Initialize();
  Application.CreateForm(NoDescriptionForm);
  Application.Run();
  return 0;
} catch (const std::exception& E) {
  Application.ShowFatalException(E);
  return 1;
}
