# The cross Qt has no Qt SVG (Debian's archive no longer serves the 6.4 source), so the
# Windows build puts PNG renderings of the icons into the resources under the SVG files'
# names: the program loads ":/icons/postbox.svg" either way, and Qt tells the picture's
# format from its content.
find_program(KERBO_RSVG_CONVERT rsvg-convert REQUIRED)

# kerbo_render_icons(OUT svg...): OUT becomes the list of renderings, each with its alias.
function(kerbo_render_icons out)
  set(renderings)
  foreach(svg IN LISTS ARGN)
    string(REGEX REPLACE "\\.svg$" ".png" png "${CMAKE_CURRENT_BINARY_DIR}/${svg}")
    add_custom_command(OUTPUT "${png}"
      COMMAND ${KERBO_RSVG_CONVERT} --width 256 --height 256 --keep-aspect-ratio
        --output "${png}" "${CMAKE_CURRENT_SOURCE_DIR}/${svg}"
      DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${svg}"
      VERBATIM)
    set_source_files_properties("${png}" PROPERTIES QT_RESOURCE_ALIAS "${svg}")
    list(APPEND renderings "${png}")
  endforeach()
  set(${out} ${renderings} PARENT_SCOPE)
endfunction()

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
