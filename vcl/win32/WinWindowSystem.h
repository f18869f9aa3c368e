#pragma once
// The layer's window system on Windows: it owns the application's window and
// the fonts, which the whole application has one of, and hands itself to the
// windows it makes.

#include <map>
#include <memory>
#include <string>

#include "Win32.h"
#include "WindowSystem.h"

class TWinFormWindow;

class TWinWindowSystem : public TWindowSystem {
public:
  // Throws Exception with the system's reason when the application's window cannot be made.
  explicit TWinWindowSystem(const std::string& Title);
  // Destroys the application's window, and the forms' windows it owns, if any are left.
  ~TWinWindowSystem() override;
  TWinWindowSystem(const TWinWindowSystem&) = delete;
  TWinWindowSystem& operator=(const TWinWindowSystem&) = delete;

  TShowCommand LauncherShowCommand() override;
  int NewWindowPixelsPerInch() override;
  TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) override;
  std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form, TFormDriver* Owner) override;
  void HandleMessage() override;
  // Every pixel is on the window as it is written.
  void Present() override {}
  bool ShowErrorBox(const std::string& Title, const std::string& Message) override;
  void ShowFatalError(const std::string& Title, const std::string& Message) override;

  // The application's own window: it owns the main form, and its task bar
  // entry is the application's.
  HWND ApplicationWindow() const { return AppWindow; }
  // The font as asked, created once; the system substitutes a missing family.
  HFONT FontHandle(const TFont& Font);
  // A form's window is going.
  void Forget(const TWinFormWindow& Gone);

private:
  static LRESULT CALLBACK ApplicationProcedure(HWND Window, UINT Message, WPARAM W, LPARAM L);
  LRESULT ApplicationMessage(UINT Message, WPARAM W, LPARAM L);
  HWND AppWindow = nullptr;
  // The first window made without an owner, the main form's, for which the
  // application's window acts.
  TWinFormWindow* MainWindow = nullptr;
  std::map<std::string, HFONT> Fonts;
};
