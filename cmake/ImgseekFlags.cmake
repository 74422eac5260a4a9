# Compile settings shared by every target of the project, carried by an interface target
# rather than global flags.
add_library(imgseek_flags INTERFACE)
target_compile_features(imgseek_flags INTERFACE cxx_std_17)

# Scores must have the same bits on every build: no fused multiply-add contraction, no
# fast-math, and SSE2 arithmetic (not x87) on 32-bit x86.
target_compile_options(imgseek_flags INTERFACE
  $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-ffp-contract=off -Wall -Wextra>
  $<$<COMPILE_LANG_AND_ID:C,GNU,Clang>:-ffp-contract=off>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  target_compile_options(imgseek_flags INTERFACE -msse2 -mfpmath=sse -mstackrealign)
endif()

if(IMGSEEK_SANITIZE)
  target_compile_options(imgseek_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  target_link_options(imgseek_flags INTERFACE -fsanitize=address,undefined)
endif()
