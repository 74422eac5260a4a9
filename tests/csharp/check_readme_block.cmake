# The C# block of README.md is the text of Example.cs, byte for byte, so that the example users
# copy is the one the tests compile and run.
#   cmake -DREADME=... -DEXAMPLE=... -DWORK_DIR=... -P check_readme_block.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/readme_block.cmake)

readme_block(${README} "C# (P/Invoke)" csharp block)
file(READ ${EXAMPLE} example)
if(NOT block STREQUAL example)
  file(WRITE ${WORK_DIR}/readme-csharp-block.cs "${block}")
  message(FATAL_ERROR "the C# block of ${README} differs from ${EXAMPLE}; compare with "
                      "${WORK_DIR}/readme-csharp-block.cs")
endif()
