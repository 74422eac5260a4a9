# Runs the examples of the 1.1 interface in C, Python and C# (docs/c-interface.md, docs/python.md,
# docs/csharp.md) against the built library on the bundled samples (the desktop as a BGRA screen
# grab), and checks that each prints the status line and the match list that MatchTemplateBytes
# gives for the same files, and that each page's block is its example file, byte for byte. The
# README's own short examples, in C and in Python, are taken from the README and run as well.
#   cmake -DREADME= -DDOCS= -DEXAMPLES= -DSAMPLES= -DGRAB_TOOL= -DC_COMPILER= -DINCLUDE_DIR=
#         -DLIBRARY= -DBINDINGS= -DPYTHON= -DMCS= -DMONO= -DWORK_DIR= -P run_examples.cmake
#   (PYTHON, MCS, MONO may be empty)
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/../csharp/doc_block.cmake)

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

foreach(entry "c-interface.md|Example: the 1.1 interface in C|c|search_pixels.c"
              "python.md|Example: the 1.1 interface through ctypes|python|search_pixels.py"
              "csharp.md|Example: the 1.1 interface, a screen grab as pixels|csharp|SearchPixels.cs"
              "c-interface.md|Example: many templates against one screen grab in C|c|search_many.c"
              "csharp.md|Example: many templates against one screen grab|csharp|SearchMany.cs")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 page)
  list(GET parts 1 heading)
  list(GET parts 2 language)
  list(GET parts 3 name)
  doc_block(${DOCS}/${page} "${heading}" ${language} block)
  file(READ ${EXAMPLES}/${name} example)
  if(NOT block STREQUAL example)
    message(FATAL_ERROR "the ${language} block under '## ${heading}' of ${DOCS}/${page} differs from ${EXAMPLES}/${name}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/samples)
file(COPY ${SAMPLES}/icon.png ${SAMPLES}/button.png ${SAMPLES}/desktop.png DESTINATION ${WORK_DIR}/samples)
run(${GRAB_TOOL} samples/desktop.png samples/icon.png .)

get_filename_component(library_dir ${LIBRARY} DIRECTORY)
run(${C_COMPILER} -std=c99 -Wall -Werror -I${INCLUDE_DIR} ${EXAMPLES}/search_pixels.c -L${library_dir} -limgseek
    -Wl,-rpath,${library_dir} -o search_pixels)
run(${WORK_DIR}/search_pixels)
expect_output("C")

# A source opened once and two templates searched in one call: the icon's two hits, none for
# the button.
run(${C_COMPILER} -std=c99 -Wall -Werror -I${INCLUDE_DIR} ${EXAMPLES}/search_many.c -L${library_dir} -limgseek
    -Wl,-rpath,${library_dir} -o search_many)
run(${WORK_DIR}/search_many)
string(REGEX MATCH "^status 0: [^\n]*\n" many_status "${run_output}")
set(many_expected "${many_status}samples/icon.png: 20,100,1.0000|120,366,0.9365\nsamples/button.png:\n")
if(NOT many_status OR NOT run_output STREQUAL many_expected)
  message(FATAL_ERROR "the C example of search_many printed:\n${run_output}\nexpected:\n${many_expected}")
endif()
message(STATUS "C, search_many: ${run_output}")

# The README's C example searches the two files as they are: the same lines.
doc_block(${README} "C" c readme_c)
file(WRITE ${WORK_DIR}/readme_example.c "${readme_c}")
run(${C_COMPILER} -std=c99 -Wall -Werror -I${INCLUDE_DIR} readme_example.c -L${library_dir} -limgseek
    -Wl,-rpath,${library_dir} -o readme_example)
run(${WORK_DIR}/readme_example)
expect_output("The README's C example")

if(PYTHON)
  run(${CMAKE_COMMAND} -E env IMGSEEK_LIBRARY=${LIBRARY} ${PYTHON} ${EXAMPLES}/search_pixels.py)
  expect_output("Python")

  # The README's Python example, through the package of this checkout: what its comments say.
  doc_block(${README} "Python" python readme_python)
  file(WRITE ${WORK_DIR}/readme_example.py "${readme_python}")
  file(REMOVE ${WORK_DIR}/edges.bmp)
  run(${CMAKE_COMMAND} -E env IMGSEEK_LIBRARY=${LIBRARY} PYTHONPATH=${BINDINGS} PYTHONDONTWRITEBYTECODE=1
      ${PYTHON} readme_example.py)
  set(python_expected "Match(left=20, top=100, width=32, height=32, score=1.0, scale=1.0)\n20 100 1.0000\n120 366 0.9365\n")
  if(NOT run_output STREQUAL python_expected)
    message(FATAL_ERROR "the README's Python example printed:\n${run_output}\nexpected:\n${python_expected}")
  endif()
  if(NOT EXISTS ${WORK_DIR}/edges.bmp)
    message(FATAL_ERROR "the README's Python example wrote no edges.bmp")
  endif()
  message(STATUS "The README's Python example: ${run_output}")
endif()

if(MCS AND MONO)
  run(${MCS} -out:SearchPixels.exe ${EXAMPLES}/SearchPixels.cs)
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_dir} LC_ALL=de_DE.UTF-8 ${MONO} SearchPixels.exe)
  expect_output("C#")
  run(${MCS} -out:SearchMany.exe ${EXAMPLES}/SearchMany.cs)
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_dir} LC_ALL=de_DE.UTF-8 ${MONO} SearchMany.exe)
  if(NOT run_output STREQUAL many_expected)
    message(FATAL_ERROR "the C# example of search_many printed:\n${run_output}\nexpected:\n${many_expected}")
  endif()
  message(STATUS "C#, search_many: ${run_output}")
endif()
