// Says which images an executable's icon group holds and which of them Windows
// takes for a wanted size, and whether it decodes that image:
//   icon_sizes.exe EXE GROUP SIZE...
// prints one line per image of the group, "W x H, BITS" (or "PNG" for a PNG
// image), then for each SIZE "SIZE: " and the line of the image chosen, and
// ", decodes WxH" with the size of the icon Windows makes from it.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#pragma pack(push, 2)
struct TGroupEntry {
  BYTE Width, Height, Colours, Reserved;
  WORD Planes, Bits;
  DWORD Bytes;
  WORD Id;
};
#pragma pack(pop)

// The icon image with the given id, as stored; empty when there is none.
std::string Image(HMODULE Module, WORD Id) {
  HRSRC Found = FindResourceW(Module, MAKEINTRESOURCEW(Id), MAKEINTRESOURCEW(3));  // RT_ICON
  HGLOBAL Loaded = Found ? LoadResource(Module, Found) : nullptr;
  const void* Bytes = Loaded ? LockResource(Loaded) : nullptr;
  return Bytes ? std::string(static_cast<const char*>(Bytes), SizeofResource(Module, Found)) : std::string();
}

unsigned long BigEndian(const std::string& Data, std::size_t At) {
  unsigned long V = 0;
  for (std::size_t I = 0; I < 4; ++I) V = V << 8 | static_cast<unsigned char>(Data[At + I]);
  return V;
}

// What the image's own header says of it.
std::string Describe(const std::string& Data) {
  char Line[64];
  if (Data.size() >= 24 && Data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    std::snprintf(Line, sizeof Line, "%lux%lu, PNG", BigEndian(Data, 16), BigEndian(Data, 20));
    return Line;
  }
  if (Data.size() < sizeof(BITMAPINFOHEADER)) return "too short";
  BITMAPINFOHEADER Header;
  std::memcpy(&Header, Data.data(), sizeof Header);
  std::snprintf(Line, sizeof Line, "%ldx%ld, %u bits", static_cast<long>(Header.biWidth),
                static_cast<long>(Header.biHeight / 2), static_cast<unsigned>(Header.biBitCount));
  return Line;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 3) {
    std::fprintf(stderr, "usage: icon_sizes EXE GROUP SIZE...\n");
    return 2;
  }
  HMODULE Module = LoadLibraryExA(Argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!Module) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", Argv[1], GetLastError());
    return 1;
  }
  HRSRC Found = FindResourceA(Module, Argv[2], MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  HGLOBAL Loaded = Found ? LoadResource(Module, Found) : nullptr;
  auto* Group = static_cast<BYTE*>(Loaded ? LockResource(Loaded) : nullptr);
  if (!Group || SizeofResource(Module, Found) < 6) {
    std::fprintf(stderr, "no icon group %s\n", Argv[2]);
    return 1;
  }
  WORD Count;
  std::memcpy(&Count, Group + 4, sizeof Count);
  if (6 + Count * sizeof(TGroupEntry) > SizeofResource(Module, Found)) {
    std::fprintf(stderr, "the icon group %s is cut short\n", Argv[2]);
    return 1;
  }
  for (WORD I = 0; I < Count; ++I) {
    TGroupEntry Entry;
    std::memcpy(&Entry, Group + 6 + I * sizeof Entry, sizeof Entry);
    std::printf("%s\n", Describe(Image(Module, Entry.Id)).c_str());
  }
  for (int I = 3; I < Argc; ++I) {
    const int Size = std::atoi(Argv[I]);
    const int Id = LookupIconIdFromDirectoryEx(Group, TRUE, Size, Size, LR_DEFAULTCOLOR);
    const std::string Data = Image(Module, static_cast<WORD>(Id));
    std::printf("%d: %s", Size, Data.empty() ? "none" : Describe(Data).c_str());
    HICON Icon = Data.empty() ? nullptr
                              : CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(Data.data())),
                                                         static_cast<DWORD>(Data.size()), TRUE, 0x00030000, Size,
                                                         Size, LR_DEFAULTCOLOR);
    ICONINFO Info{};
    BITMAP Bitmap{};
    if (Icon && GetIconInfo(Icon, &Info) && GetObjectW(Info.hbmColor, sizeof Bitmap, &Bitmap))
      std::printf(", decodes %ldx%ld", static_cast<long>(Bitmap.bmWidth), static_cast<long>(Bitmap.bmHeight));
    else
      std::printf(", does not decode");
    std::printf("\n");
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
    if (Info.hbmMask) DeleteObject(Info.hbmMask);
    if (Icon) DestroyIcon(Icon);
  }
  FreeLibrary(Module);
  return 0;
}
