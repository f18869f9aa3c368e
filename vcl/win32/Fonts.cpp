/*
 * Creates a GDI font on first request and returns the same handle for equal requests; the map owns
 * it, so callers must not delete it.
 */
#include "Fonts.h"

HFONT TWinFonts::Handle(const TFont& F) {
  std::string Key = F.Name + '/' + std::to_string(F.Height) + '/' + std::to_string(F.Style) + '/' +
                    std::to_string(F.Charset);
  auto It = Made.find(Key);
  if (It != Made.end()) return It->second.get();
  HFONT Font = CreateFontW(F.Height, 0, 0, 0, (F.Style & fsBold) ? FW_BOLD : FW_NORMAL, (F.Style & fsItalic) != 0,
                           (F.Style & fsUnderline) != 0, (F.Style & fsStrikeOut) != 0, static_cast<DWORD>(F.Charset),
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           ToUtf16(F.Name).c_str());
  if (!Font) RaiseLastError("creating the font " + F.Name);
  // Stored only after the check, so a failed creation leaves no null entry behind.
  Made[Key].reset(Font);
  return Font;
}
