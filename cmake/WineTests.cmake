# CTest runs each Windows test executable through a launcher (the cross-compiling
# emulator) that starts it under Wine, in a Wine prefix of the build tree's own, with the
# Qt, QCoro and MinGW run-time DLLs found through WINEPATH.
find_program(KERBO_WINE wine REQUIRED)

# The folder of a MinGW run-time DLL, as the compiler finds it.
function(kerbo_mingw_dll_dir dll out)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT IS_ABSOLUTE "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not find ${dll}")
  endif()
  get_filename_component(dir "${path}" DIRECTORY)
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

kerbo_mingw_dll_dir(libstdc++-6.dll stdcxx_dir)
kerbo_mingw_dll_dir(libwinpthread-1.dll winpthread_dir)
# Wine reads WINEPATH as Windows paths; Z: is the Linux root.
set(wine_path)
foreach(dir IN ITEMS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${stdcxx_dir}" "${winpthread_dir}")
  string(REPLACE "/" "\\" dir "${dir}")
  list(APPEND wine_path "Z:${dir}")
endforeach()
list(JOIN wine_path "\\;" wine_path)
set(wine_prefix ${CMAKE_BINARY_DIR}/wineprefix)

configure_file(${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
