# kerbo.exe's own icon file, rendered from the SVG picture with rsvg-convert (the pictures the
# program shows are rendered in cmake/Icons.cmake).
find_program(KERBO_RSVG_CONVERT rsvg-convert REQUIRED)

# kerbo_windows_icon(OUT svg): OUT becomes the .ico file made from the picture at the sizes
# Windows shows a program's icon in, from the list in the title bar to Explorer's largest view.
function(kerbo_windows_icon out svg)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_filename_component(name "${svg}" NAME_WE)
  set(ico "${CMAKE_CURRENT_BINARY_DIR}/${name}.ico")
  set(pictures)
  set(commands)
  foreach(size IN ITEMS 16 20 24 32 40 48 64 96 128 256)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/${name}-${size}.png")
    list(APPEND pictures "${png}")
    list(APPEND commands COMMAND ${KERBO_RSVG_CONVERT} --width ${size} --height ${size}
      --keep-aspect-ratio --output "${png}" "${svg}")
  endforeach()
  add_custom_command(OUTPUT "${ico}"
    ${commands}
    COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/cmake/make-ico.py" "${ico}" ${pictures}
    DEPENDS "${svg}" "${PROJECT_SOURCE_DIR}/cmake/make-ico.py"
    VERBATIM)
  set(${out} "${ico}" PARENT_SCOPE)
endfunction()
