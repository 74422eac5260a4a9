# pip install after the demo: a checkout whose only build is build/demo (what scripts/demo.sh
# makes) gives a package that carries that build's library and loads it from another folder.
#   cmake -DPYTHON= -DPACKAGE= -DLIBRARY= -DWORK_DIR= -P run_pip_demo_build.cmake
cmake_minimum_required(VERSION 3.16)
function(run)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH --unset=IMGSEEK_LIBRARY
                    --unset=IMGSEEK_BUNDLE_LIBRARY --unset=IMGSEEK_BUNDLE_SCREEN_LIBRARY ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(package ${WORK_DIR}/source/bindings/python)
file(COPY ${PACKAGE}/ DESTINATION ${package} PATTERN "__pycache__" EXCLUDE PATTERN "build" EXCLUDE
     PATTERN "*.egg-info" EXCLUDE)
get_filename_component(root ${PACKAGE}/../.. ABSOLUTE)
file(COPY ${root}/include DESTINATION ${WORK_DIR}/source)
file(COPY ${LIBRARY} DESTINATION ${WORK_DIR}/source/build/demo/src FOLLOW_SYMLINK_CHAIN)
get_filename_component(name ${LIBRARY} NAME)
if(NOT name STREQUAL "libimgseek.so.1")
  file(RENAME ${WORK_DIR}/source/build/demo/src/${name} ${WORK_DIR}/source/build/demo/src/libimgseek.so.1)
endif()

run(${PYTHON} -m venv --system-site-packages venv)
run(${WORK_DIR}/venv/bin/pip install --no-index --no-build-isolation --quiet ${package})
# The checkout's build is gone: only the bundled copy can serve.
file(REMOVE_RECURSE ${WORK_DIR}/source)
file(WRITE ${WORK_DIR}/call.py "import imgseek\nprint(imgseek.__version__)\n")
run(${WORK_DIR}/venv/bin/python ${WORK_DIR}/call.py)
string(STRIP "${run_output}" version)
if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "the package installed after the demo's build has no library: ${run_output}")
endif()
message(STATUS "the package bundled build/demo's library (${version})")
