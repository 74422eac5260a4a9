# Installs the build into a fresh prefix and consumes it as a user would: a C program built
# with find_package(imgseek CONFIG), the same program built with pkg-config's flags, the
# installed tool, and the installed Python package finding its library without help.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DPROJECT_DIR=... -DC_COMPILER=... [-DPYTHON=...] -P run_consumer.cmake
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

file(GLOB_RECURSE pc_files ${prefix}/*/imgseek.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
foreach(installed include/imgseek.h ${lib_dir}/libimgseek.so.1 ${lib_dir}/libimgseek.so
                  ${lib_dir}/cmake/imgseek/imgseekConfig.cmake ${lib_dir}/cmake/imgseek/imgseekConfigVersion.cmake)
  if(NOT IS_ABSOLUTE ${installed})
    set(installed ${prefix}/${installed})
  endif()
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
file(READ_SYMLINK ${lib_dir}/libimgseek.so link)
if(NOT link STREQUAL "libimgseek.so.1")
  message(FATAL_ERROR "libimgseek.so points to '${link}', not to the soname libimgseek.so.1")
endif()

# 1. CMake package.
run(${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/cmake-build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
run(${WORK_DIR}/cmake-build/consumer)
message(STATUS "find_package consumer:\n${run_output}")

# 2. pkg-config.
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --modversion imgseek)
string(STRIP "${run_output}" version)
if(NOT version STREQUAL "${VERSION}")
  message(FATAL_ERROR "pkg-config reports version '${version}'")
endif()
run(pkg-config --static --libs imgseek)
if(NOT run_output MATCHES "-lgomp|-lomp")
  message(FATAL_ERROR "OpenMP missing from Libs.private: ${run_output}")
endif()
run(pkg-config --cflags --libs imgseek)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} -std=c99 ${PROJECT_DIR}/consumer.c ${flags} -o ${WORK_DIR}/pc-consumer)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib_dir} ${WORK_DIR}/pc-consumer)
message(STATUS "pkg-config consumer:\n${run_output}")

# 3. The installed tool finds the installed library through its run path.
if(EXISTS ${prefix}/bin/imgseek)
  run(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${prefix}/bin/imgseek --version)
  message(STATUS "installed tool: ${run_output}")
endif()

# 4. The installed Python package finds the library it was installed with.
if(PYTHON)
  file(GLOB python_dirs ${prefix}/lib/python*/dist-packages)
  run(${CMAKE_COMMAND} -E env --unset=IMGSEEK_LIBRARY --unset=LD_LIBRARY_PATH PYTHONPATH=${python_dirs}
      PYTHONDONTWRITEBYTECODE=1 ${PYTHON} -c
      "print(__import__('imgseek._library', fromlist=['_library']).load_library()._name)")
  string(STRIP "${run_output}" loaded)
  file(REAL_PATH ${loaded} loaded_real)
  file(REAL_PATH ${lib_dir}/libimgseek.so.1 installed_real)
  if(NOT loaded_real STREQUAL installed_real)
    message(FATAL_ERROR "installed Python package loaded '${loaded}', not ${lib_dir}/libimgseek.so.1")
  endif()
  message(STATUS "installed Python package loads ${loaded}")
endif()
