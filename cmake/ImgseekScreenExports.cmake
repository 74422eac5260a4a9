# The exports of imgseek_screen.dll and its import libraries, as cmake/ImgseekWindowsExports.cmake
# does for the core: src/screen/imgseek_screen.def binds the plain names and ordinals to the
# 32-bit stdcall symbols; x64's definition file is the same list without the @N.
set(_screen_def ${PROJECT_SOURCE_DIR}/src/screen/imgseek_screen.def)
file(READ ${_screen_def} _screen_exports)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_screen_def})
find_program(IMGSEEK_DLLTOOL NAMES ${CMAKE_DLLTOOL} dlltool REQUIRED)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  string(REGEX REPLACE "([A-Za-z_]+) = [A-Za-z_]+@[0-9]+" "\\1" _screen_exports "${_screen_exports}")
  string(REGEX REPLACE "(^|\n);[^\n]*" "" _screen_exports "${_screen_exports}")
  string(STRIP "${_screen_exports}" _screen_exports)
  set(_screen_link_def ${CMAKE_CURRENT_BINARY_DIR}/imgseek_screen-x64.def)
  file(CONFIGURE OUTPUT ${_screen_link_def} @ONLY CONTENT
"; Written by CMake from src/screen/imgseek_screen.def: the same names and ordinals, undecorated.
${_screen_exports}
")
  target_sources(imgseek_screen PRIVATE ${_screen_link_def})
  add_custom_command(TARGET imgseek_screen POST_BUILD
    COMMAND ${IMGSEEK_DLLTOOL} --dllname imgseek_screen.dll --def ${_screen_link_def} --output-lib imgseek_screen.lib
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:imgseek_screen>
    VERBATIM)
else()
  target_sources(imgseek_screen PRIVATE ${_screen_def})
  string(REGEX REPLACE "[A-Za-z_]+ = ([A-Za-z_]+@[0-9]+)" "\\1" _screen_exports "${_screen_exports}")
  set(_screen_import_def ${CMAKE_CURRENT_BINARY_DIR}/imgseek_screen-import.def)
  file(CONFIGURE OUTPUT ${_screen_import_def} @ONLY CONTENT "${_screen_exports}")
  add_custom_command(TARGET imgseek_screen POST_BUILD
    COMMAND ${IMGSEEK_DLLTOOL} --kill-at --dllname imgseek_screen.dll --def ${_screen_import_def}
            --output-lib $<TARGET_LINKER_FILE_NAME:imgseek_screen>
    COMMAND ${IMGSEEK_DLLTOOL} --kill-at --dllname imgseek_screen.dll --def ${_screen_import_def}
            --output-lib imgseek_screen.lib
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:imgseek_screen>
    VERBATIM)
endif()
