# pip install from a package folder leaves that folder as it was (setup.py builds in a
# temporary folder of its own: no build/, no imgseek.egg-info/), and a package built without a
# library carries none, even when an earlier build into build/ left one there.
#   cmake -DPYTHON= -DPACKAGE= -DWORK_DIR= -P run_pip_clean_tree.cmake
cmake_minimum_required(VERSION 3.16)
function(run)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH --unset=IMGSEEK_LIBRARY
                    --unset=IMGSEEK_BUNDLE_LIBRARY ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# A checkout of its own without a release build, so that nothing is bundled.
set(package ${WORK_DIR}/source/bindings/python)
file(COPY ${PACKAGE}/ DESTINATION ${package} PATTERN "__pycache__" EXCLUDE PATTERN "build" EXCLUDE
     PATTERN "*.egg-info" EXCLUDE)
get_filename_component(root ${PACKAGE}/../.. ABSOLUTE)
file(COPY ${root}/include DESTINATION ${WORK_DIR}/source)
# What an earlier build with a bundled library would have left in the default build folder.
file(WRITE ${package}/build/lib/imgseek/libimgseek.so.1 "a library from an earlier build")
file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE ${WORK_DIR}/source ${WORK_DIR}/source/*)

run(${PYTHON} -m venv --system-site-packages venv)
run(${WORK_DIR}/venv/bin/pip install --no-index --no-build-isolation --quiet ${package})

file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE ${WORK_DIR}/source ${WORK_DIR}/source/*)
if(NOT before STREQUAL after)
  set(added ${after})
  list(REMOVE_ITEM added ${before})
  message(FATAL_ERROR "pip install changed the package folder; new: ${added}")
endif()
# Where the package went, without importing it (it has no library to load).
file(WRITE ${WORK_DIR}/where.py "import importlib.util\nimport os\n"
     "print(os.path.dirname(importlib.util.find_spec('imgseek').origin))\n")
run(${WORK_DIR}/venv/bin/python ${WORK_DIR}/where.py)
string(STRIP "${run_output}" installed)
if(NOT installed MATCHES "/venv/" OR NOT EXISTS ${installed}/__init__.py)
  message(FATAL_ERROR "the package was not installed into the venv: ${installed}")
endif()
if(EXISTS ${installed}/libimgseek.so.1)
  message(FATAL_ERROR "a package built without a library carries one: ${installed}/libimgseek.so.1")
endif()
message(STATUS "pip install left the package folder as it was, and bundled no stale library")
