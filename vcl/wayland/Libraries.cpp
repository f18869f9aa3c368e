/*
 * Opens the three libraries and fills one table of function pointers, which WaylandLibraries hands
 * out. The define must precede Libraries.h: it keeps the functions' names from becoming macros
 * that read the table, which would break the lookups by name below.
 */
#define WAYLAND_LIBRARIES_LOADER
#include "Libraries.h"

#include <dlfcn.h>

#include <string>

#include "Classes.h"
#include "Quote.h"

namespace {

TWaylandLibraries Loaded;
bool Done = false;

// Never unloaded: a connection closed and opened again finds them here.
void* Open(const char* Name) {
  void* Library = dlopen(Name, RTLD_NOW | RTLD_LOCAL);
  if (!Library) {
    const char* Reason = dlerror();
    throw Exception(std::string("Wayland needs ") + Name + ", which cannot be loaded: " + QuoteOutside(Reason ? Reason : "unknown"));
  }
  return Library;
}

template <class T>
void Find(void* Library, const char* LibraryName, const char* Name, T& Function) {
  // T is the field's own pointer type, deduced from the header's declaration.
  Function = reinterpret_cast<T>(dlsym(Library, Name));
  if (!Function) throw Exception(std::string("Wayland needs ") + Name + ", which " + LibraryName + " lacks");
}

}  // namespace

void LoadWaylandLibraries() {
  if (Done) return;
  TWaylandLibraries Functions;
#define WAYLAND_LOAD(Name) Find(Library, LibraryName, #Name, Functions.Name);
  {
    const char* LibraryName = "libwayland-client.so.0";
    void* Library = Open(LibraryName);
    WAYLAND_CLIENT_FUNCTIONS(WAYLAND_LOAD)
  }
  {
    const char* LibraryName = "libwayland-cursor.so.0";
    void* Library = Open(LibraryName);
    WAYLAND_CURSOR_FUNCTIONS(WAYLAND_LOAD)
  }
  {
    const char* LibraryName = "libxkbcommon.so.0";
    void* Library = Open(LibraryName);
    XKBCOMMON_FUNCTIONS(WAYLAND_LOAD)
  }
#undef WAYLAND_LOAD
  // Published only when every function was found: a throw above leaves Loaded and Done untouched,
  // and the next call tries again.
  Loaded = Functions;
  Done = true;
}

const TWaylandLibraries& WaylandLibraries() { return Loaded; }
