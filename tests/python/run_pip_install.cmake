# The package as a user installs it: a venv over Debian's python3, pip install without network
# or build isolation with the built library bundled, then a search from another folder with
# neither PYTHONPATH nor IMGSEEK_LIBRARY set.
#   cmake -DPYTHON= -DPACKAGE= -DLIBRARY= -DSAMPLES= -DWORK_DIR= -P run_pip_install.cmake
cmake_minimum_required(VERSION 3.16)
function(run)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH --unset=IMGSEEK_LIBRARY ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# The package is installed from a copy, as a user's unpacked source would be.
file(COPY ${PACKAGE}/ DESTINATION ${WORK_DIR}/source/bindings/python PATTERN "__pycache__" EXCLUDE PATTERN "build" EXCLUDE
     PATTERN "*.egg-info" EXCLUDE)
get_filename_component(root ${PACKAGE}/../.. ABSOLUTE)
file(COPY ${root}/include DESTINATION ${WORK_DIR}/source)
run(${PYTHON} -m venv --system-site-packages venv)
run(${CMAKE_COMMAND} -E env IMGSEEK_BUNDLE_LIBRARY=${LIBRARY}
    ${WORK_DIR}/venv/bin/pip install --no-index --no-build-isolation --quiet ${WORK_DIR}/source/bindings/python)
file(WRITE ${WORK_DIR}/use.py "import imgseek\n"
     "s = open('${SAMPLES}/desktop.png', 'rb').read()\n"
     "t = open('${SAMPLES}/icon.png', 'rb').read()\n"
     "print(imgseek.__version__, [tuple(m) + (m.score,) for m in imgseek.locate_all(t, s)])\n")
run(${WORK_DIR}/venv/bin/python ${WORK_DIR}/use.py)
string(STRIP "${run_output}" got)
if(NOT got MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+ \\[\\(20, 100, 32, 32, 1\\.0\\), \\(120, 366, 32, 32, 0\\.9365\\)\\]$")
  message(FATAL_ERROR "the installed package answered: ${got}")
endif()
message(STATUS "pip-installed package: ${got}")
