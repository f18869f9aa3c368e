// The layer in a web page. The browser's own event loop is the message loop:
// Application.Run shows the main form and then hands control back to the
// browser for good, and the page calls in once per event (the exported
// functions at the end).
// Modal loops cannot run in a page; the error box is a modal <dialog> of the
// page instead, which leaves the program idle under it, as a loop would.

#include <emscripten.h>

#include <cmath>

#include "Application.h"
#include "DesktopPalette.h"
#include "ButtonWindow.h"
#include "FontPixels.h"
#include "FormWindow.h"
#include "LiveRegion.h"
#include "Page.h"
#include "StdCtrls.h"
#include "WindowSystemRegistry.h"

namespace {

// What the page asks for now becomes the palette, and the page's own parts take it.
void FollowPage() {
  std::uint32_t Colors[2] = {0, 0};
  const int Kind = web_desktop_palette(Colors);
  if (Kind == 4)
    DesktopPaletteChanged(DesktopColors(Colors[0], Colors[1]));
  else if (Kind >= 0 && Kind < 4)
    DesktopPaletteChanged(static_cast<TPaletteKind>(Kind));
  const TPalette& P = PaletteOf(CurrentPalette());
  web_use_palette(P.BtnFace, P.WindowText, P.BtnHighlight, P.BtnShadow, P.DkShadow, P.ActiveCaption, P.CaptionText);
}

class TWebWindowSystem : public TWindowSystem {
public:
  // Before any form is made, so that the first frame is in the page's colours.
  TWebWindowSystem() { FollowPage(); }

  // The page's device pixels are the screen's: N of them per CSS pixel make N x 96 dpi.
  int NewWindowPixelsPerInch() override { return static_cast<int>(std::lround(96 * web_pixel_ratio())); }

  TTextExtent MeasureText(const TFont& Font, std::string_view Utf8) override {
    int Out[3];
    web_measure_text(FontPixels(Font), Font.Name.c_str(), std::string(Utf8).c_str(), Out);
    return {Out[0], Out[1], Out[2]};
  }

  // The page lays out its forms itself: an owner tells it nothing.
  std::unique_ptr<TFormDriver> CreateFormWindow(TForm& Form, TFormDriver* /*Owner*/) override {
    return std::make_unique<TWebFormWindow>(Form);
  }

  void HandleMessage() override {
    if (Application.ModalForm()) throw Exception("a modal loop cannot run in a web page");
    Present();
    // Unwinds to the browser without returning; the runtime stays alive.
    emscripten_exit_with_live_runtime();
  }

  void Present() override { web_present(); }

  bool ShowErrorBox(const std::string& Title, const std::string& Message) override {
    web_show_error_box(Title.c_str(), Message.c_str());
    return true;
  }

  // A page has no standard error anyone reads: a failure at start shows in the page too.
  void ShowFatalError(const std::string& Title, const std::string& Message) override {
    web_show_error_box(Title.c_str(), Message.c_str());
  }

private:
  TWebLiveRegion LiveRegion;
};

bool Offered() { return true; }
std::unique_ptr<TWindowSystem> Open(const std::string&) { return std::make_unique<TWebWindowSystem>(); }
const TRegisteredWindowSystem Registered({"web", 0, Offered, Open});

}  // namespace

std::string ExecutablePath() {
  char Path[2048];
  web_program_path(Path, sizeof Path);
  return Path;
}

// ---- the page's events: each dispatches one, then presents what it drew -----

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_button_click(TWebButtonWindow* Window) {
  TButton& Button = Window->Button;
  Application.HandleEvent(&Button, [&Button] { Button.Click(); });
}

// A media query on the colours the person asks for changed.
EMSCRIPTEN_KEEPALIVE void web_palette_changed() { Application.HandleEvent(nullptr, FollowPage); }

EMSCRIPTEN_KEEPALIVE void web_form_density_changed(TWebFormWindow* Window) {
  Application.HandleEvent(&Window->Form, [Window] { Window->DensityChanged(); });
}

// Enter or Escape, which the form routes to its buttons.
EMSCRIPTEN_KEEPALIVE void web_form_key(TWebFormWindow* Window, int Escape) {
  TForm& Form = Window->Form;
  Application.HandleEvent(&Form, [&Form, Escape] {
    Application.DispatchInput(Form, {TInputKind::KeyDown, 0, 0, Escape ? TKey::Escape : TKey::Enter});
  });
}}
