#pragma once
// The fonts the application has drawn text in, each created once and freed
// with the window system that owns them.

#include <map>
#include <string>

#include "Win32.h"

class TWinFonts {
public:
  TWinFonts() = default;
  ~TWinFonts();
  TWinFonts(const TWinFonts&) = delete;
  TWinFonts& operator=(const TWinFonts&) = delete;

  // The font as asked; the system substitutes a missing family. Throws
  // Exception with the system's reason when it cannot be created.
  HFONT Handle(const TFont& Font);

private:
  std::map<std::string, HFONT> Made;
};
