# What `cmake --install` puts in place: the header, the shared library (libimgseek.so.1 with
# the libimgseek.so link for builds), a CMake package giving imgseek::imgseek, imgseek.pc for
# pkg-config, and the Python package, which is told where the library lies relative to it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS imgseek EXPORT imgseekTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/imgseek.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(IMGSEEK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/imgseek)
install(EXPORT imgseekTargets NAMESPACE imgseek:: DESTINATION ${IMGSEEK_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/imgseekConfig.cmake.in
  ${PROJECT_BINARY_DIR}/imgseekConfig.cmake
  INSTALL_DESTINATION ${IMGSEEK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/imgseekConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/imgseekConfig.cmake ${PROJECT_BINARY_DIR}/imgseekConfigVersion.cmake
  DESTINATION ${IMGSEEK_INSTALL_CMAKEDIR})

# The .pc file finds its prefix from its own place, so `cmake --install --prefix DIR` works
# for any DIR. A shared-library user needs only -limgseek; OpenMP matters to a static link.
file(RELATIVE_PATH IMGSEEK_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" IMGSEEK_PC_TO_PREFIX "${IMGSEEK_PC_TO_PREFIX}")
set(IMGSEEK_PC_LIBS_PRIVATE "")
foreach(lib IN LISTS OpenMP_CXX_LIB_NAMES)
  string(APPEND IMGSEEK_PC_LIBS_PRIVATE " -l${lib}")
endforeach()
string(STRIP "${IMGSEEK_PC_LIBS_PRIVATE}" IMGSEEK_PC_LIBS_PRIVATE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/imgseek.pc.in ${PROJECT_BINARY_DIR}/imgseek.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/imgseek.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Python: lib/python3.X/dist-packages is on the path of Debian's python3 for the default
# prefix /usr/local.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(_imgseek_python_default "lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/dist-packages")
else()
  set(_imgseek_python_default "lib/python3/dist-packages")
endif()
set(IMGSEEK_INSTALL_PYTHONDIR "${_imgseek_python_default}" CACHE STRING
  "Where cmake --install puts the Python package, relative to the prefix")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python/imgseek
  DESTINATION ${IMGSEEK_INSTALL_PYTHONDIR}
  PATTERN "__pycache__" EXCLUDE PATTERN "*.pyc" EXCLUDE)
if(WIN32)
  set(_imgseek_library_dir ${CMAKE_INSTALL_BINDIR})
  set(_imgseek_library_name "$<TARGET_FILE_NAME:imgseek>")
else()
  set(_imgseek_library_dir ${CMAKE_INSTALL_LIBDIR})
  set(_imgseek_library_name "$<TARGET_SONAME_FILE_NAME:imgseek>")
endif()
file(RELATIVE_PATH _imgseek_package_to_library "/${IMGSEEK_INSTALL_PYTHONDIR}/imgseek" "/${_imgseek_library_dir}")
string(REGEX REPLACE "/$" "" _imgseek_package_to_library "${_imgseek_package_to_library}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/python/_installed.py CONTENT
"# Written by cmake --install: the library's place relative to this package.
LIBRARY = \"${_imgseek_package_to_library}/${_imgseek_library_name}\"
")
install(FILES ${PROJECT_BINARY_DIR}/python/_installed.py DESTINATION ${IMGSEEK_INSTALL_PYTHONDIR}/imgseek)
