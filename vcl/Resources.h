#pragma once
// Data built into the executable, found by name (TFORM1, MAINICON).

#include <string>
#include <string_view>

// Returns false when nothing of that name is built in.
bool FindResource(const std::string& Name, std::string_view& Data);

// The build registers each embedded file with one of these.
struct TResourceRegistration {
  TResourceRegistration(const char* Name, const unsigned char* Data, std::size_t Size);
};
