#pragma once
// A form's stored property values read as the types they set. Each throws
// EReadError saying what it expected where the value is not of its kind.

#include "Classes.h"
#include "Graphics.h"

// A colour by number or by its name (clBtnFace).
TColor ColorValue(const TValue& Value);
// A set of font styles ([fsBold, fsItalic]) as TFontStyle bits.
unsigned StyleValue(const TValue& Value);
// A character set by number or by its name (RUSSIAN_CHARSET).
int CharsetValue(const TValue& Value);
