#include "Resources.h"

#include <map>

namespace {
std::map<std::string, std::string_view, std::less<>>& Table() {
  static std::map<std::string, std::string_view, std::less<>> Resources;
  return Resources;
}
}  // namespace

TResourceRegistration::TResourceRegistration(const char* Name, const unsigned char* Data, std::size_t Size) {
  Table()[Name] = std::string_view(reinterpret_cast<const char*>(Data), Size);
}

bool FindBuiltIn(const std::string& Name, std::string_view& Data) {
  auto It = Table().find(Name);
  if (It == Table().end()) return false;
  Data = It->second;
  return true;
}
