#pragma once
// The application on the headless window system, with a main form of two
// buttons: OK, focused, and Quit, the cancel button. Each test runs in a
// process of its own, so the one application serves one test.

#include <functional>

#include "Form.h"
#include "Headless.h"
#include "StdCtrls.h"

class TProbeMain : public TForm {
public:
  TButton* OK = nullptr;
  TButton* Quit = nullptr;
  int OKClicks = 0, QuitClicks = 0;
  std::function<void()> OnOK;  // what a click of OK does besides counting

  explicit TProbeMain(TComponent* Owner);
  void OKClick(TObject*);
  void QuitClick(TObject*);
};

// Initializes the application on a headless system of Ppi dots per inch and
// creates the main form, once per process.
THeadlessWindowSystem& Headless(int Ppi = 96);
TProbeMain& Main();
