# Writes the first LANGUAGE block under "## HEADING" of PAGE to OUT, for scripts/test-packages.sh
# to run the docs' package examples as they are printed.
#   cmake -DPAGE= -DHEADING= -DLANGUAGE= -DOUT= -P write_doc_block.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/../csharp/doc_block.cmake)
doc_block(${PAGE} "${HEADING}" ${LANGUAGE} block)
file(WRITE ${OUT} "${block}")
