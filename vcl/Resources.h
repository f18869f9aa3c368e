#pragma once
// Data built into the executable, found by name (TFORM1, MAINICON). Each
// backend finds them its own way: a table the build fills, or the system's
// resources.

#include <cstddef>
#include <string>
#include <string_view>

// Returns false when nothing of that name is built in.
bool FindBuiltIn(const std::string& Name, std::string_view& Data);

// Where the build embeds each file as a generated source, it registers it
// with one of these.
struct TResourceRegistration {
  TResourceRegistration(const char* Name, const unsigned char* Data, std::size_t Size);
};
