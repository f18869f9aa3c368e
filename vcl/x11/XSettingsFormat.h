#pragma once
// XSETTINGS' property as a settings manager writes it, and the palette its
// theme's name (Net/ThemeName) asks for, as GTK reads it: a name ending in
// "-dark" the dark one, "HighContrast" and "HighContrastInverse" the
// contrast themes. Whatever the bytes hold is bounded before use.

#include <optional>
#include <string>
#include <string_view>

#include "Palette.h"

// Net/ThemeName from an _XSETTINGS_SETTINGS property's bytes; none where the
// bytes do not hold it, or hold what no manager writes.
std::optional<std::string> XSettingsThemeName(std::string_view Property);
TPaletteKind PaletteOfThemeName(std::string_view Name);
