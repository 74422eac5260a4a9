# What both Windows cross builds share; the toolchain file of each target sets
# IMGSEEK_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR and includes this file.
# The posix thread variant of the compiler is the one whose libstdc++ has std::thread and whose
# libgomp runs on winpthreads.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${IMGSEEK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${IMGSEEK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${IMGSEEK_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${IMGSEEK_MINGW_TRIPLET}-dlltool)

# Headers and libraries come from the mingw sysroot only: a Linux header from /usr/include on a
# Windows compile line would quietly declare the wrong C library. Programs run on the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${IMGSEEK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The DLL carries libgomp inside it (no libgomp-1.dll beside it), so OpenMP resolves to the
# static archive rather than the import library that would be found first.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgomp.a
  OUTPUT_VARIABLE IMGSEEK_LIBGOMP_ARCHIVE OUTPUT_STRIP_TRAILING_WHITESPACE)
if(IS_ABSOLUTE "${IMGSEEK_LIBGOMP_ARCHIVE}")
  set(OpenMP_gomp_LIBRARY ${IMGSEEK_LIBGOMP_ARCHIVE} CACHE FILEPATH "libgomp, linked statically")
endif()
