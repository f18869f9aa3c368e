# Builds with Debian's emscripten: cmake -DCMAKE_TOOLCHAIN_FILE=scripts/emscripten.cmake.
# Debian's emcc runs node scripts that load Debian's node modules (acorn), which a
# node other than Debian's own does not look for; NODE_PATH shows it where they
# are, for the compiler checks here and for every compile and link of the build.
set(EMSCRIPTEN_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${EMSCRIPTEN_NODE_PATH})
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_PATH})
# C++ exceptions on (emscripten's default build aborts at a throw), as
# WebAssembly's own: the code is smaller than with exceptions emulated in
# JavaScript, and a call that may throw needs no round trip through a script.
set(CMAKE_CXX_FLAGS_INIT -fwasm-exceptions)
set(CMAKE_EXE_LINKER_FLAGS_INIT -fwasm-exceptions)
# The page's build: the smallest code, optimised across the whole program,
# which also drops what only the layer's other window systems use.
# (A cache entry: the platform's default of -Os would come after an _INIT value.)
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -flto -DNDEBUG" CACHE STRING "Flags for the page's build")
# emscripten 3.1's output loads its .wasm through fetch when node has one, which
# fails for a file; node 18 and 20 have it unless told otherwise.
find_program(NODE_JS_EXECUTABLE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_JS_EXECUTABLE} --no-experimental-fetch)
