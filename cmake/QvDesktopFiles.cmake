# What the desktop and the package need besides the programs: the desktop
# entry, the icon in the hicolor theme (the project's own SVG, and PNGs
# rendered from it at build time), the manual pages compressed as Debian
# wants them, and the package's copyright file and changelog.
find_program(QV_RSVG_CONVERT rsvg-convert)
find_program(QV_GZIP gzip)
if(NOT QV_RSVG_CONVERT OR NOT QV_GZIP)
  message(FATAL_ERROR "rsvg-convert and gzip are needed to build the icons and manual pages: run scripts/setup")
endif()

set(_qv_generated)

# The icon at each size of the hicolor theme.
set(_qv_icon_svg "${CMAKE_SOURCE_DIR}/resources/icons/quovane400.svg")
foreach(size 16 32 48 64 128 256)
  set(_png "${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/quovane400.png")
  add_custom_command(OUTPUT "${_png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps"
    COMMAND "${QV_RSVG_CONVERT}" -w ${size} -h ${size} -f png -o "${_png}" "${_qv_icon_svg}"
    DEPENDS "${_qv_icon_svg}"
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND _qv_generated "${_png}")
  qv_install_data("${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" "${_png}")
endforeach()
qv_install_data("${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" "${_qv_icon_svg}")

# Manual pages and the changelog, compressed with "gzip -9n" (no name or
# time stamp in the file, so that two builds give the same bytes).
function(_qv_gzip source output)
  get_filename_component(_plain "${output}" NAME_WLE)
  get_filename_component(_dir "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${_dir}/${_plain}"
    COMMAND "${QV_GZIP}" -9nf "${_dir}/${_plain}"
    DEPENDS "${source}"
    VERBATIM)
endfunction()
foreach(page Quovane400.1 qv400up.1)
  set(_gz "${CMAKE_BINARY_DIR}/man/man1/${page}.gz")
  _qv_gzip("${CMAKE_SOURCE_DIR}/man/${page}" "${_gz}")
  list(APPEND _qv_generated "${_gz}")
  qv_install_data("${CMAKE_INSTALL_MANDIR}/man1" "${_gz}")
endforeach()
set(_qv_changelog "${CMAKE_BINARY_DIR}/doc/changelog.gz")
_qv_gzip("${CMAKE_SOURCE_DIR}/resources/package/changelog" "${_qv_changelog}")
list(APPEND _qv_generated "${_qv_changelog}")
qv_install_data("${QV_INSTALL_DOCDIR}" "${_qv_changelog}" "${CMAKE_SOURCE_DIR}/resources/package/copyright")

qv_install_data("${CMAKE_INSTALL_DATADIR}/applications" "${CMAKE_SOURCE_DIR}/resources/desktop/quovane400.desktop")
add_custom_target(qv_desktop_files ALL DEPENDS ${_qv_generated})

# Everything the package holds, so that it can be built without the tests.
get_property(_qv_programs GLOBAL PROPERTY QV_INSTALLED_PROGRAMS)
add_custom_target(qv_installed DEPENDS qv_desktop_files ${_qv_programs})
