// Built-in data on Windows: the executable's own resources, as raw data.

#include "Resources.h"

#include "Win32.h"

bool FindBuiltIn(const std::string& Name, std::string_view& Data) {
  std::wstring WideName = ToUtf16(Name);
  HRSRC Found = FindResourceW(nullptr, WideName.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!Found) return false;
  HGLOBAL Loaded = LoadResource(nullptr, Found);
  const void* Bytes = Loaded ? LockResource(Loaded) : nullptr;
  if (!Bytes) return false;
  // Resources stay mapped for as long as the executable runs.
  Data = std::string_view(static_cast<const char*>(Bytes), SizeofResource(nullptr, Found));
  return true;
}
