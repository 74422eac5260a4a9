# ExportsTest.cs compiled with Example.cs (so it calls through the declarations of docs/csharp.md) and
# run by Mono against the built library, under a culture with a decimal comma.
#   cmake -DEXAMPLE=... -DTEST_SOURCE=... -DLIBRARY_DIR=... -DMCS=... -DMONO=... -DWORK_DIR=...
#         -P run_exports.cmake
cmake_minimum_required(VERSION 3.16)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${out}${err}")
  if(NOT code EQUAL 0)
    string(JOIN " " line ${ARGN})
    message(FATAL_ERROR "failed (${code}): ${line}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(${MCS} -warnaserror+ -main:ExportsTest -out:ExportsTest.exe ${EXAMPLE} ${TEST_SOURCE})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIBRARY_DIR} LC_ALL=de_DE.UTF-8 ${MONO} ExportsTest.exe)
