#include "FormWindow.h"

#include <cmath>

#include "ButtonWindow.h"
#include "FontPixels.h"
#include "Form.h"
#include "Page.h"
#include "StdCtrls.h"

namespace {
std::intptr_t IdOf(const TWebFormWindow* Window) { return reinterpret_cast<std::intptr_t>(Window); }
}  // namespace

// A page has no screen position or outer size of its own: the stored ones are
// taken in CSS pixels, so that the form looks the same size at every pixel ratio.
TWebFormWindow::TWebFormWindow(TForm& AForm) : Form(AForm) {
  const TFont& Font = Form.Font();
  web_create_form(IdOf(this), Form.Caption.c_str(), Form.Left, Form.Top, Form.Width, Form.Height,
                  Form.SizeIsClientSize, ColorToRGB(Form.Color), FontPixels(Font), Font.Name.c_str());
}

TWebFormWindow::~TWebFormWindow() {
  if (!Destroyed) web_destroy_form(IdOf(this));
}

void TWebFormWindow::Show(TShowCommand) {
  web_show_form(IdOf(this));
  if (TButton* B = Form.FocusedButton())
    if (auto* Driver = static_cast<TWebButtonWindow*>(B->Driver())) Driver->Focus();
}

void TWebFormWindow::Hide() { web_hide_form(IdOf(this)); }

int TWebFormWindow::ClientWidth() const { return web_client_width(IdOf(this)); }

int TWebFormWindow::ClientHeight() const { return web_client_height(IdOf(this)); }

void TWebFormWindow::SetPixel(int X, int Y, TColor Color) { web_set_pixel(IdOf(this), X, Y, ColorToRGB(Color)); }

TColor TWebFormWindow::GetPixel(int X, int Y) { return static_cast<TColor>(web_get_pixel(IdOf(this), X, Y)); }

int TWebFormWindow::PixelsPerInch() const { return static_cast<int>(std::lround(96 * web_pixel_ratio())); }

void TWebFormWindow::DensityChanged() { Form.DensityChanged(PixelsPerInch()); }

void TWebFormWindow::Refitted() {
  const TFont& Font = Form.Font();
  web_set_form_font(IdOf(this), FontPixels(Font), Font.Name.c_str());
  web_clear_form(IdOf(this));
  Form.ClientErased(0, 0, ClientWidth(), ClientHeight());
}

void TWebFormWindow::PaletteChanged() {
  web_set_form_face(IdOf(this), ColorToRGB(Form.Color));
  Form.ClientErased(0, 0, ClientWidth(), ClientHeight());
}

std::unique_ptr<TWindowDriver> TWebFormWindow::CreateButton(TButton& Button) {
  return std::make_unique<TWebButtonWindow>(Button, IdOf(this));
}
