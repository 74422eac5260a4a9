# Runs the README's examples of the 1.1 interface, in C, Python and C#, against the built library
# on the bundled samples (the desktop as a BGRA screen grab), and checks that each prints the
# status line and the match list that MatchTemplateBytes gives for the same files; and that each
# README block is its example file, byte for byte.
#   cmake -DREADME= -DEXAMPLES= -DSAMPLES= -DGRAB_TOOL= -DC_COMPILER= -DINCLUDE_DIR= -DLIBRARY=
#         -DPYTHON= -DMCS= -DMONO= -DWORK_DIR= -P run_examples.cmake   (PYTHON, MCS, MONO may be empty)
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/../csharp/readme_block.cmake)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_output label)
  file(READ ${WORK_DIR}/expected.txt expected)
  if(NOT run_output STREQUAL expected)
    message(FATAL_ERROR "${label} printed:\n${run_output}\nexpected:\n${expected}")
  endif()
  message(STATUS "${label}: ${run_output}")
endfunction()

foreach(entry "1.1 in C|c|search_pixels.c" "1.1 in Python|python|search_pixels.py" "1.1 in C#|csharp|SearchPixels.cs")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 heading)
  list(GET parts 1 language)
  list(GET parts 2 name)
  readme_block(${README} "${heading}" ${language} block)
  file(READ ${EXAMPLES}/${name} example)
  if(NOT block STREQUAL example)
    message(FATAL_ERROR "the ${language} block under '## ${heading}' of ${README} differs from ${EXAMPLES}/${name}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/samples)
file(COPY ${SAMPLES}/icon.png ${SAMPLES}/desktop.png DESTINATION ${WORK_DIR}/samples)
run(${GRAB_TOOL} samples/desktop.png samples/icon.png .)

get_filename_component(library_dir ${LIBRARY} DIRECTORY)
run(${C_COMPILER} -std=c99 -Wall -Werror -I${INCLUDE_DIR} ${EXAMPLES}/search_pixels.c -L${library_dir} -limgseek
    -Wl,-rpath,${library_dir} -o search_pixels)
run(${WORK_DIR}/search_pixels)
expect_output("C")

if(PYTHON)
  run(${CMAKE_COMMAND} -E env IMGSEEK_LIBRARY=${LIBRARY} ${PYTHON} ${EXAMPLES}/search_pixels.py)
  expect_output("Python")
endif()

if(MCS AND MONO)
  run(${MCS} -out:SearchPixels.exe ${EXAMPLES}/SearchPixels.cs)
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_dir} LC_ALL=de_DE.UTF-8 ${MONO} SearchPixels.exe)
  expect_output("C#")
endif()
