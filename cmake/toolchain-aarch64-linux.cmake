# Cross build for 64-bit ARM Linux with Debian's aarch64 compilers (g++-aarch64-linux-gnu):
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux.cmake
# Its programs run here under qemu-user (scripts/test-arm64.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(IMGSEEK_AARCH64_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${IMGSEEK_AARCH64_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${IMGSEEK_AARCH64_TRIPLET}-g++)

# Headers and libraries of the target only: the cross compiler's sysroot and the multiarch
# folders of the arm64 packages; programs (python3, the emulator) from the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${IMGSEEK_AARCH64_TRIPLET})
set(CMAKE_LIBRARY_ARCHITECTURE ${IMGSEEK_AARCH64_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_FIND_ROOT_PATH /)

# Test programs, and GoogleTest's discovery of their cases, run through the emulator with the
# root folder as theirs: the loader, glibc, libstdc++ and libgomp of Debian's arm64 packages, one
# consistent set. (The cross compiler's own folder holds a glibc of another build, which hangs
# in its first pthread_create when loaded beside the arm64 package's.)
find_program(IMGSEEK_QEMU_AARCH64 qemu-aarch64 DOC "qemu-user's aarch64 emulator (Debian: qemu-user)")
if(IMGSEEK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${IMGSEEK_QEMU_AARCH64} -L /)
endif()
