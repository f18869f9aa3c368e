#include "Application.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "CaseMapping.h"
#include "ErrorBox.h"
#include "WindowSystem.h"
#include "WindowSystemRegistry.h"

TApplication Application;

TApplication::TApplication() : TComponent(nullptr, "TApplication") {}

TApplication::~TApplication() {
  while (!Components().empty()) delete Components().back();
  Released.clear();
  System.reset();
}

void TApplication::Initialize() {
  Title = TitleFromFileName(ExecutablePath());
  Initialize(OpenWindowSystem(Title));
}

void TApplication::Initialize(std::unique_ptr<TWindowSystem> ASystem) {
  if (Title.empty()) Title = TitleFromFileName(ExecutablePath());
  System = std::move(ASystem);
  ShowCommand = System->LauncherShowCommand();
}

TWindowSystem& TApplication::WindowSystem() const {
  if (!System) throw Exception("the window system is not open");
  return *System;
}

std::vector<TForm*> TApplication::Forms() const {
  std::vector<TForm*> Out;
  for (TComponent* C : Components())
    if (auto* F = dynamic_cast<TForm*>(C)) Out.push_back(F);
  if (Modal && std::find(Out.begin(), Out.end(), Modal) == Out.end()) Out.push_back(Modal);
  return Out;
}

void TApplication::AddForm(TForm& Form) {
  Form.ReadDescription();
  if (FMainForm) return;
  FMainForm = &Form;
  Form.CreateHandle();
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show(ShowCommand);
  while (!Terminated) HandleMessage();
}

void TApplication::HandleMessage() {
  WindowSystem().HandleMessage();
  EventDone();
}

void TApplication::EventDone() {
  Released.clear();
  WindowSystem().Present();
}

void TApplication::DispatchInput(TForm& Target, const TInputEvent& Event) {
  TForm* To = &Target;
  const bool Keys = Event.Kind == TInputKind::KeyDown || Event.Kind == TInputKind::KeyUp;
  const bool Focus = Event.Kind == TInputKind::FocusGained || Event.Kind == TInputKind::FocusLost;
  if (Modal && To != Modal && !Focus) {
    if (!Keys) return;
    To = Modal;
  }
  try {
    To->HandleInput(Event);
  } catch (...) {
    HandleCurrentException(To);
  }
}

void TApplication::ReleaseLater(std::vector<std::unique_ptr<TWindowDriver>> Drivers) {
  for (auto& Driver : Drivers) Released.push_back(std::move(Driver));
}

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
  if (OnException)
    OnException(Sender, E);
  else
    ShowException(E);
}

void TApplication::HandleCurrentException(TObject* Sender) {
  try {
    throw;
  } catch (const std::exception& E) {
    HandleException(Sender, E);
  } catch (...) {
    HandleException(Sender, Exception("an unknown error"));
  }
}

namespace {
// No formatted output: the page's build would carry all of printf for one line.
void WriteErrorLine(const std::string& Title, const char* Message) {
  const std::string Line = Title + ": " + Message + "\n";
  std::fwrite(Line.data(), 1, Line.size(), stderr);
}
}  // namespace

void TApplication::ShowException(const std::exception& E) {
  if (!System) {
    WriteErrorLine(Title, E.what());
    return;
  }
  if (System->ShowErrorBox(Title, E.what())) return;
  TErrorBox Box(Title, E.what());
  Box.ShowModal();
}

void TApplication::ShowFatalException(const std::exception& E) {
  WriteErrorLine(Title, E.what());
  try {
    if (System) System->ShowFatalError(Title, E.what());
  } catch (...) {
    // The line on standard error has said it.
  }
}

std::string TitleFromFileName(const std::string& Path) {
  std::string Name = Path.substr(Path.find_last_of("/\\") + 1);
  Name = Name.substr(0, Name.find('.'));
  return LowerCase(Name, FirstCharacterSize(Name));
}
