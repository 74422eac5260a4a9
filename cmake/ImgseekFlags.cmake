# Compile settings shared by every target of the project, carried by an interface target
# rather than global flags.
add_library(imgseek_flags INTERFACE)
target_compile_features(imgseek_flags INTERFACE cxx_std_17)

# Scores must have the same bits on every build: no fused multiply-add contraction (aarch64
# compilers contract by default), no fast-math, and SSE2 arithmetic (not x87) on 32-bit x86.
target_compile_options(imgseek_flags INTERFACE
  $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-ffp-contract=off -Wall -Wextra>
  $<$<COMPILE_LANG_AND_ID:C,GNU,Clang>:-ffp-contract=off>)
# IMGSEEK_WERROR makes every warning of the project's own code an error; the test command's builds
# turn it on. Targets with IMGSEEK_THIRD_PARTY set (the stb_image and stb_image_resize units) are
# left out; they and the stb_image_write units of the tests, tools and benchmark are compiled
# with -w besides, so a newer compiler's findings in stb never fail a build.
option(IMGSEEK_WERROR "Treat compiler warnings as errors in the project's own code" OFF)
if(IMGSEEK_WERROR)
  target_compile_options(imgseek_flags INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:IMGSEEK_THIRD_PARTY>>>:-Werror>)
endif()
# The kernels' instruction set, chosen by the target processor: x86 builds get the SSE2 table and
# the AVX2 one (taken where the processor has AVX2), aarch64 builds the NEON table, and every
# other processor the portable one, which every build also carries. All give the same bytes.
# IMGSEEK_PORTABLE_KERNELS builds the portable table alone on any processor (to test it as the
# only one). IMGSEEK_SIMD_X86 or IMGSEEK_SIMD_NEON tells the code which vector units it has.
option(IMGSEEK_PORTABLE_KERNELS "Build only the portable (plain C++) kernels" OFF)
if(IMGSEEK_PORTABLE_KERNELS)
  set(IMGSEEK_SIMD portable)
  message(STATUS "imgseek: portable kernels only (IMGSEEK_PORTABLE_KERNELS)")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64|amd64)$")
  set(IMGSEEK_SIMD x86)
  target_compile_definitions(imgseek_flags INTERFACE IMGSEEK_SIMD_X86)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(IMGSEEK_SIMD neon)
  target_compile_definitions(imgseek_flags INTERFACE IMGSEEK_SIMD_NEON)
else()
  set(IMGSEEK_SIMD portable)
  message(STATUS "imgseek: no vector kernels for the processor '${CMAKE_SYSTEM_PROCESSOR}'; "
    "building the portable (plain C++) kernels, which give the same answers more slowly")
endif()
# 32-bit x86 computes doubles in SSE2 registers, not x87 ones with their wider exponent, in
# every build (the portable one too).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  target_compile_options(imgseek_flags INTERFACE -msse2 -mfpmath=sse -mstackrealign)
endif()

# Our own code stops at its first finding. A target with IMGSEEK_THIRD_PARTY set (the decoder's
# unit) stops at memory errors and out-of-bounds indexing, and only reports the rest: stb_image
# shifts negative values and converts out-of-range floats to bytes by design (no check for
# those), and its signed overflows wrap (-fwrapv).
if(IMGSEEK_SANITIZE)
  target_compile_options(imgseek_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -g
    $<IF:$<BOOL:$<TARGET_PROPERTY:IMGSEEK_THIRD_PARTY>>,-fno-sanitize-recover=address$<COMMA>bounds;-fno-sanitize=shift$<COMMA>float-cast-overflow,-fno-sanitize-recover=all>)
  target_link_options(imgseek_flags INTERFACE -fsanitize=address,undefined
    # clang puts the sanitizer runtime into executables only; a shared library takes its
    # symbols from the program that loads it, so they stay undefined at link time.
    $<$<AND:$<CXX_COMPILER_ID:Clang>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>>:-Wl,-z,undefs>)
endif()

# ThreadSanitizer for every target of the project (scripts/test-tsan.sh): the thread team, the
# callers that share it, and the scans that run on it. Not with IMGSEEK_SANITIZE: the two
# runtimes cannot share a process.
option(IMGSEEK_SANITIZE_THREAD "Build everything with ThreadSanitizer" OFF)
if(IMGSEEK_SANITIZE_THREAD)
  if(IMGSEEK_SANITIZE)
    message(FATAL_ERROR "IMGSEEK_SANITIZE_THREAD and IMGSEEK_SANITIZE exclude each other")
  endif()
  target_compile_options(imgseek_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer -g)
  target_link_options(imgseek_flags INTERFACE -fsanitize=thread
    $<$<AND:$<CXX_COMPILER_ID:Clang>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>>:-Wl,-z,undefs>)
endif()

# libFuzzer coverage for every target of the project; the fuzz targets add the driver.
if(IMGSEEK_BUILD_FUZZ)
  target_compile_options(imgseek_flags INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(imgseek_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
