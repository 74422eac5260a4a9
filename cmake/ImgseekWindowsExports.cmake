# The exports of imgseek.dll and its import libraries, for both Windows targets. One
# module-definition file, src/api/imgseek.def, binds the plain names and ordinals 1-10 to the
# 32-bit stdcall symbols (Name@N); x64 has one calling convention and no decoration, so its
# definition file is the same list with every @N taken off, written at configure time.
# Included from src/ once the imgseek target exists. dlltool runs in the library's folder and is
# given bare file names, since it names the library's internal symbols after the output path.
set(_imgseek_def ${PROJECT_SOURCE_DIR}/src/api/imgseek.def)
file(READ ${_imgseek_def} _imgseek_exports)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_imgseek_def})
find_program(IMGSEEK_DLLTOOL NAMES ${CMAKE_DLLTOOL} dlltool REQUIRED)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  # "FreeMemory = FreeMemory@4 @1" becomes "FreeMemory @1". The comments speak of stdcall, so
  # they stay behind.
  string(REGEX REPLACE "([A-Za-z_]+) = [A-Za-z_]+@[0-9]+" "\\1" _imgseek_exports "${_imgseek_exports}")
  string(REGEX REPLACE "(^|\n);[^\n]*" "" _imgseek_exports "${_imgseek_exports}")
  string(STRIP "${_imgseek_exports}" _imgseek_exports)
  set(_imgseek_link_def ${CMAKE_CURRENT_BINARY_DIR}/imgseek-x64.def)
  file(CONFIGURE OUTPUT ${_imgseek_link_def} @ONLY CONTENT
"; Written by CMake from src/api/imgseek.def: the same names and ordinals, undecorated.
${_imgseek_exports}
")
  target_sources(imgseek PRIVATE ${_imgseek_link_def})
  # The linker's import library already names the plain symbols that an x64 caller's compiler
  # asks for; dlltool writes the same list once more as imgseek.lib for MSVC.
  add_custom_command(TARGET imgseek POST_BUILD
    COMMAND ${IMGSEEK_DLLTOOL} --dllname imgseek.dll --def ${_imgseek_link_def} --output-lib imgseek.lib
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:imgseek>
    VERBATIM)
else()
  target_sources(imgseek PRIVATE ${_imgseek_def})
  # The linker's import library would name the undecorated exports, while a caller's compiler
  # asks for _Name@N; dlltool's, made from the decorated names with --kill-at, maps one to the
  # other. It replaces the mingw .dll.a and is written once more as imgseek.lib for MSVC.
  string(REGEX REPLACE "[A-Za-z_]+ = ([A-Za-z_]+@[0-9]+)" "\\1" _imgseek_exports "${_imgseek_exports}")
  set(_imgseek_import_def ${CMAKE_CURRENT_BINARY_DIR}/imgseek-import.def)
  file(CONFIGURE OUTPUT ${_imgseek_import_def} @ONLY CONTENT "${_imgseek_exports}")
  add_custom_command(TARGET imgseek POST_BUILD
    COMMAND ${IMGSEEK_DLLTOOL} --kill-at --dllname imgseek.dll --def ${_imgseek_import_def}
            --output-lib $<TARGET_LINKER_FILE_NAME:imgseek>
    COMMAND ${IMGSEEK_DLLTOOL} --kill-at --dllname imgseek.dll --def ${_imgseek_import_def}
            --output-lib imgseek.lib
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:imgseek>
    VERBATIM)
endif()
