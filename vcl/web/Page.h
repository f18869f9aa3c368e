#pragma once
// The page's half of the window system (Page.js), as C++ calls it. Ids are
// the drivers' addresses; places and sizes are device pixels unless named CSS.

#include <cstdint>

extern "C" {
void web_program_path(char* Buffer, int Size);
double web_pixel_ratio();
void web_measure_text(int FontPixels, const char* Family, const char* Utf8, int Out[3]);

void web_create_form(std::intptr_t Id, const char* Caption, int CssLeft, int CssTop, int CssWidth, int CssHeight,
                     int SizeIsClientSize, std::uint32_t Background, int FontPixels, const char* Family);
void web_set_form_font(std::intptr_t Id, int FontPixels, const char* Family);
void web_clear_form(std::intptr_t Id);
void web_show_form(std::intptr_t Id);
void web_hide_form(std::intptr_t Id);
void web_destroy_form(std::intptr_t Id);
int web_client_width(std::intptr_t Id);
int web_client_height(std::intptr_t Id);
void web_set_pixel(std::intptr_t Id, int X, int Y, std::uint32_t Color);
std::uint32_t web_get_pixel(std::intptr_t Id, int X, int Y);
void web_present();
// The words of what the client area shows now; empty when nothing is.
void web_describe_form(std::intptr_t Id, const char* Utf8);

void web_create_button(std::intptr_t FormId, std::intptr_t Id, const char* Caption, int Left, int Top, int Width,
                       int Height, int TabOrder);
void web_place_button(std::intptr_t Id, int Left, int Top, int Width, int Height);
void web_destroy_button(std::intptr_t Id);
void web_focus_button(std::intptr_t Id);

void web_show_error_box(const char* Title, const char* Message);

// What the page's media queries say the person asks for: 0 light, 1 dark,
// 2 high contrast light, 3 high contrast dark, 4 the browser's forced
// colours, whose face and text (Canvas, CanvasText) go into Colors as 0xBBGGRR.
int web_desktop_palette(std::uint32_t Colors[2]);
// The page's own frame, buttons and box in the palette's colours, each 0xBBGGRR.
void web_use_palette(std::uint32_t Face, std::uint32_t Text, std::uint32_t Light, std::uint32_t Shadow,
                     std::uint32_t Dark, std::uint32_t Caption, std::uint32_t CaptionText);
// The form's face is Background now, and its client all background.
void web_set_form_face(std::intptr_t Id, std::uint32_t Background);
}
