# What `cmake --install` puts in place for the screen library, as for the core and in the
# component "screen": its header, the library, imgseek::screen in the imgseek CMake package
# (find_package(imgseek COMPONENTS screen)), imgseek_screen.pc, and the library's place for the
# Python package. Included from src/screen after the core's rules (ImgseekInstall).
install(TARGETS imgseek_screen EXPORT imgseekScreenTargets COMPONENT screen
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/imgseek_screen.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT screen)
# The target's export name keeps the package's naming: imgseek::screen.
set_target_properties(imgseek_screen PROPERTIES EXPORT_NAME screen)
install(EXPORT imgseekScreenTargets NAMESPACE imgseek:: DESTINATION ${IMGSEEK_INSTALL_CMAKEDIR} COMPONENT screen)

configure_file(${PROJECT_SOURCE_DIR}/cmake/imgseek_screen.pc.in ${PROJECT_BINARY_DIR}/imgseek_screen.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/imgseek_screen.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT screen)

if(WIN32)
  set(_screen_library_name "$<TARGET_FILE_NAME:imgseek_screen>")
else()
  set(_screen_library_name "$<TARGET_SONAME_FILE_NAME:imgseek_screen>")
endif()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/python/_installed_screen.py CONTENT
"# Written by cmake --install: the screen library's place relative to this package.
LIBRARY = \"${_imgseek_package_to_library}/${_screen_library_name}\"
")
install(FILES ${PROJECT_BINARY_DIR}/python/_installed_screen.py DESTINATION ${IMGSEEK_INSTALL_PYTHONDIR}/imgseek
  COMPONENT screen)
