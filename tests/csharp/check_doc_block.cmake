# The C# block of docs/csharp.md is the text of Example.cs, byte for byte, so that the example
# users copy is the one the tests compile and run.
#   cmake -DPAGE=... -DEXAMPLE=... -DWORK_DIR=... -P check_doc_block.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/doc_block.cmake)

doc_block(${PAGE} "The three original functions" csharp block)
file(READ ${EXAMPLE} example)
if(NOT block STREQUAL example)
  file(WRITE ${WORK_DIR}/doc-csharp-block.cs "${block}")
  message(FATAL_ERROR "the C# block of ${PAGE} differs from ${EXAMPLE}; compare with "
                      "${WORK_DIR}/doc-csharp-block.cs")
endif()
