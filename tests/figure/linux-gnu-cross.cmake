# Cross build with Debian's g++ for another CPU: pass -DCROSS_TRIPLET=i686-linux-gnu,
# arm-linux-gnueabihf, s390x-linux-gnu or aarch64-linux-gnu.
if(NOT CROSS_TRIPLET)
  message(FATAL_ERROR "linux-gnu-cross.cmake needs -DCROSS_TRIPLET=<cpu>-linux-gnu...")
endif()
# The toolchain file is read again for each compiler check, which sees only these.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLET)

string(REGEX REPLACE "-.*" "" CROSS_CPU "${CROSS_TRIPLET}")
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_CPU})
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Linked statically, so qemu-user runs it with no loader or libraries of the target.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
