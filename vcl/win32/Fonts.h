#pragma once
// The fonts the application has drawn text in, each created once and freed
// with the window system that owns them.

#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "Win32.h"

class TWinFonts {
public:
  // The font as asked; the system substitutes a missing family. Throws
  // Exception with the system's reason when it cannot be created.
  HFONT Handle(const TFont& Font);

private:
  struct TDelete {
    void operator()(HFONT Font) const { DeleteObject(Font); }
  };
  std::map<std::string, std::unique_ptr<std::remove_pointer_t<HFONT>, TDelete>> Made;
};
