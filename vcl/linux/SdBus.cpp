#include "SdBus.h"

#include <dlfcn.h>

const TSdBus* SdBus() {
  static const TSdBus* Loaded = [] () -> const TSdBus* {
    // Never unloaded: a bus closed and opened again finds it here.
    void* Library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!Library) return nullptr;
    static TSdBus Functions;
    bool All = true;
#define SD_BUS_LOAD(Name)                                                          \
  Functions.Name = reinterpret_cast<decltype(&::Name)>(dlsym(Library, #Name));     \
  All = All && Functions.Name;
    SD_BUS_FUNCTIONS(SD_BUS_LOAD)
#undef SD_BUS_LOAD
    return All ? &Functions : nullptr;
  }();
  return Loaded;
}
