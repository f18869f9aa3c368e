#pragma once
// The application: the object that creates the forms, runs the event loop
// and takes what escapes the handlers.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Form.h"
#include "Input.h"

class TWindowDriver;
class TWindowSystem;

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Connects to the window system and names the application after its executable.
  void Initialize();
  // The same on a window system of the caller's choosing.
  void Initialize(std::unique_ptr<TWindowSystem> System);
  // The open window system; throws Exception before Initialize.
  TWindowSystem& WindowSystem() const;

  // Creates a form of class T owned by the application, reads its description,
  // and holds it in Reference; if that fails, Reference is cleared and the error
  // goes on. The first form created becomes the main form and gets its window at once.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    try {
      AddForm(*Reference);
    } catch (...) {
      delete Reference;
      Reference = nullptr;
      throw;
    }
  }

  // Shows the main form and dispatches events until it is closed.
  void Run();
  void Terminate() { Terminated = true; }
  bool IsTerminated() const { return Terminated; }

  TForm* MainForm() const { return FMainForm; }
  // The form shown modally just now, which alone takes input; null when none.
  TForm* ModalForm() const { return Modal; }
  // Every form the application owns, in order of creation, and after them a
  // box it shows modally that belongs to no one.
  std::vector<TForm*> Forms() const;
  std::string Title;
  TShowCommand ShowCommand = TShowCommand::Normal;

  // An exception that escapes an event handler comes here: to OnException when
  // set, else to the error box. Either way the loop goes on.
  std::function<void(TObject* Sender, const std::exception& E)> OnException;
  void HandleException(TObject* Sender, const std::exception& E);
  // The same for the exception being handled, whatever its type: for a
  // window system's event dispatch to call from its catch (...).
  void HandleCurrentException(TObject* Sender);
  // Runs Body, the work of one of Sender's events, and hands an exception
  // that escapes it to HandleCurrentException. Sender is taken before Body
  // runs, since the work may free what Body reaches it through.
  template <class F>
  void Guarded(TObject* Sender, F&& Body) {
    try {
      Body();
    } catch (...) {
      HandleCurrentException(Sender);
    }
  }
  void ShowException(const std::exception& E);
  // An exception that ends the program, for its entry: one line on standard
  // error headed by the title, and a message box too where programs are
  // started without standard error to read (Windows).
  void ShowFatalException(const std::exception& E);

  // Runs one event from the queue, waiting for it, then ends it as EventDone.
  void HandleMessage();
  // The end of every event: drivers released during it are freed and what
  // it drew is presented.
  void EventDone();
  // One event's whole work for a window system that calls in with each event
  // rather than being asked for the next (the page): guarded, then ended.
  template <class F>
  void HandleEvent(TObject* Sender, F&& Body) {
    Guarded(Sender, std::forward<F>(Body));
    EventDone();
  }
  // Input for Target from the window system: while a modal form is up, the
  // others get no pointer and their keys go to it. An exception goes to HandleException.
  void DispatchInput(TForm& Target, const TInputEvent& Event);
  // Drivers whose windows the system destroyed, kept until the event being
  // dispatched is done with them.
  void ReleaseLater(std::vector<std::unique_ptr<TWindowDriver>> Drivers);

private:
  friend class TForm;
  void AddForm(TForm& Form);
  std::unique_ptr<TWindowSystem> System;
  std::vector<std::unique_ptr<TWindowDriver>> Released;
  TForm* FMainForm = nullptr;
  TForm* Modal = nullptr;
  bool Terminated = false;
};

extern TApplication Application;

// The application's title from its executable's path: the part after the last
// separator, cut at its first dot, every letter after the first character in
// lower case by Unicode's mapping, whatever the locale.
std::string TitleFromFileName(const std::string& Path);
