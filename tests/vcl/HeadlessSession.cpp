#include "HeadlessSession.h"

#include "Application.h"

namespace {
THeadlessWindowSystem* System = nullptr;
TProbeMain* MainForm = nullptr;
}  // namespace

TProbeMain::TProbeMain(TComponent* Owner) : TForm(Owner, "TProbeMain") {
  Published("OK", OK);
  Published("Quit", Quit);
  Published("OKClick", &TProbeMain::OKClick);
  Published("QuitClick", &TProbeMain::QuitClick);
}

void TProbeMain::OKClick(TObject*) {
  ++OKClicks;
  if (OnOK) OnOK();
}

void TProbeMain::QuitClick(TObject*) { ++QuitClicks; }

THeadlessWindowSystem& Headless(int Ppi) {
  if (!System) {
    auto Made = std::make_unique<THeadlessWindowSystem>(Ppi);
    System = Made.get();
    Application.Initialize(std::move(Made));
    Application.CreateForm<TProbeMain>(MainForm);
  }
  return *System;
}

TProbeMain& Main() {
  Headless();
  return *MainForm;
}
