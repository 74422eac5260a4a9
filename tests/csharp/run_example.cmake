# The C example of the three functions (docs/c-interface.md) and the C# one (Example.cs, whose
# text is docs/csharp.md's block), each built and run on the bundled samples in a folder of its
# own, must print the same match list and write the same edges.bmp.
# C# loads the library by name through LD_LIBRARY_PATH, as a user's program does, and runs under
# a culture with a decimal comma, where parsing or printing a score with the current culture
# would change it.
#   cmake -DC_PAGE=... -DEXAMPLE=... -DSAMPLES=... -DINCLUDE_DIR=... -DLIBRARY_DIR=...
#         -DC_COMPILER=... -DMCS=... -DMONO=... -DWORK_DIR=... -P run_example.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/doc_block.cmake)

function(run dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    string(JOIN " " line ${ARGN})
    message(FATAL_ERROR "failed (${code}) in ${dir}: ${line}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
foreach(language c csharp)
  file(MAKE_DIRECTORY ${WORK_DIR}/${language}/samples)
  file(COPY ${SAMPLES}/desktop.png ${SAMPLES}/icon.png DESTINATION ${WORK_DIR}/${language}/samples)
endforeach()

doc_block(${C_PAGE} "Example: the three functions in C" c c_example)
file(WRITE ${WORK_DIR}/c/example.c "${c_example}")
run(${WORK_DIR}/c ${C_COMPILER} -std=c99 -Wall -Werror example.c -I${INCLUDE_DIR} -L${LIBRARY_DIR}
    -limgseek -o example)
run(${WORK_DIR}/c ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIBRARY_DIR} ./example)
set(c_output "${run_output}")

run(${WORK_DIR}/csharp ${MCS} -warnaserror+ -out:Example.exe ${EXAMPLE})
run(${WORK_DIR}/csharp ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIBRARY_DIR} LC_ALL=de_DE.UTF-8
    ${MONO} Example.exe)
set(csharp_output "${run_output}")

message(STATUS "C prints:  ${c_output}")
message(STATUS "C# prints: ${csharp_output}")
if(NOT c_output MATCHES "^[0-9]+,[0-9]+,[01]\\.[0-9][0-9][0-9][0-9]")
  message(FATAL_ERROR "the C example found nothing in the samples: ${c_output}")
endif()
if(NOT csharp_output STREQUAL c_output)
  message(FATAL_ERROR "the C# example prints a different match list from the C example")
endif()
foreach(language c csharp)
  if(NOT EXISTS ${WORK_DIR}/${language}/edges.bmp)
    message(FATAL_ERROR "the ${language} example wrote no edges.bmp")
  endif()
endforeach()
file(SHA256 ${WORK_DIR}/c/edges.bmp c_edges)
file(SHA256 ${WORK_DIR}/csharp/edges.bmp csharp_edges)
if(NOT c_edges STREQUAL csharp_edges)
  message(FATAL_ERROR "the C# example's edges.bmp differs from the C example's")
endif()
