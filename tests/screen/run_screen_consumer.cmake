# Installs the build into a fresh prefix and consumes the screen library as a user would: a C
# program built with find_package(imgseek COMPONENTS screen), the same built with pkg-config's
# imgseek_screen flags, and the installed Python package finding the screen library by itself.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DPROJECT_DIR=... -DC_COMPILER=... [-DPYTHON=...] -P run_screen_consumer.cmake
cmake_minimum_required(VERSION 3.16)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    string(JOIN " " line ${ARGN})
    message(FATAL_ERROR "failed (${code}): ${line}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
file(GLOB_RECURSE pc_files ${prefix}/*/imgseek_screen.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
foreach(installed ${prefix}/include/imgseek_screen.h ${lib_dir}/libimgseek_screen.so.1
                  ${lib_dir}/cmake/imgseek/imgseekScreenTargets.cmake)
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
set(ENV{DISPLAY} "")
unset(ENV{WAYLAND_DISPLAY})

# 1. The CMake package's component.
run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/cmake-build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib_dir} ${WORK_DIR}/cmake-build/screen_consumer)
message(STATUS "find_package consumer:\n${run_output}")

# 2. pkg-config: imgseek_screen requires imgseek, whose flags come along.
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --cflags --libs imgseek_screen)
string(STRIP "${run_output}" flags)
if(NOT flags MATCHES "-limgseek_screen" OR NOT flags MATCHES "-limgseek( |$)")
  message(FATAL_ERROR "pkg-config imgseek_screen gives '${flags}'")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} -std=c99 ${PROJECT_DIR}/screen_consumer.c ${flags} -o ${WORK_DIR}/pc-consumer)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib_dir} ${WORK_DIR}/pc-consumer)

# 3. The installed Python package finds the screen library where cmake --install put it.
if(PYTHON)
  file(GLOB python_dirs ${prefix}/lib/python*/dist-packages)
  run(${CMAKE_COMMAND} -E env --unset=IMGSEEK_LIBRARY --unset=IMGSEEK_SCREEN_LIBRARY --unset=LD_LIBRARY_PATH
      PYTHONPATH=${python_dirs}
      PYTHONDONTWRITEBYTECODE=1 ${PYTHON} -c
      "import imgseek, imgseek._screen as s\ntry:\n    imgseek.grab()\nexcept imgseek.ScreenUnavailableError as e:\n    print(s._screen.lib._name, e.reason)\nelse:\n    raise SystemExit('grabbed without a display')")
  if(NOT run_output MATCHES "^${lib_dir}/libimgseek_screen.so.1 ")
    message(FATAL_ERROR "installed Python package loaded the screen library from elsewhere: ${run_output}")
  endif()
  message(STATUS "Python: ${run_output}")
endif()
