// libFuzzer's entry: a fault that is not a crash is made one.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzOne.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Fault = FuzzOne(std::string_view(reinterpret_cast<const char*>(Data), Size));
  if (!Fault.empty()) {
    std::fprintf(stderr, "%s\n", Fault.c_str());
    std::abort();
  }
  return 0;
}
