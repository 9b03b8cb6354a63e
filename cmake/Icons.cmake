# Kerbo's pictures are drawn as SVG (res/icons/NAME.svg) and rendered into PNGs when the program
# is built, at each size it shows them, so the program needs no SVG engine at run time. On
# Linux Qt SVG's own renderer draws them (kerbo_render_icon), the same pixels its icon engine
# drew at run time; the cross Qt for Windows has no Qt SVG (Debian's archive no longer serves
# the 6.4 source), so the Windows build renders them with rsvg-convert.
if(WIN32)
  find_program(KERBO_RSVG_CONVERT rsvg-convert REQUIRED)
endif()

# kerbo_render_icons(OUT SIZES NAME...): renders each picture at each of the SIZES into
# icons/NAME-SIZE.png of the build tree; OUT becomes the list of renderings, each with that
# path as its resource alias.
function(kerbo_render_icons out sizes)
  set(renderings)
  foreach(name IN LISTS ARGN)
    set(svg ${PROJECT_SOURCE_DIR}/res/icons/${name}.svg)
    set(prefix ${CMAKE_CURRENT_BINARY_DIR}/icons/${name})
    set(pngs)
    set(commands)
    foreach(size IN LISTS sizes)
      list(APPEND pngs ${prefix}-${size}.png)
      if(WIN32)
        list(APPEND commands COMMAND ${KERBO_RSVG_CONVERT} --width ${size} --height ${size}
          --keep-aspect-ratio --output ${prefix}-${size}.png ${svg})
      endif()
    endforeach()
    set(tool)
    if(NOT WIN32)
      set(tool kerbo_render_icon)
      set(commands COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        $<TARGET_FILE:kerbo_render_icon> ${svg} ${prefix} ${sizes})
    endif()
    add_custom_command(OUTPUT ${pngs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
      ${commands}
      DEPENDS ${svg} ${tool}
      VERBATIM)
    foreach(png IN LISTS pngs)
      file(RELATIVE_PATH alias ${CMAKE_CURRENT_BINARY_DIR} ${png})
      set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    endforeach()
    list(APPEND renderings ${pngs})
  endforeach()
  set(${out} ${renderings} PARENT_SCOPE)
endfunction()
