# The Debian package (cpack -G DEB in a build configured with the prefix
# /usr): the "client" install component only, so the gateway simulator and
# its demo data ("demo") stay out. Depends come from dpkg-shlibdeps; the
# outside programs the components call when they are there are Suggests.
# No maintainer scripts: the desktop's triggers refresh menus and icons.
set(QV_PACKAGE_MAINTAINER "Quovane400 maintainers <packaging@quovane400.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quovane400)
set(CPACK_PACKAGE_VENDOR "ZQD Srl")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${QV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for interactive IBM i applications")
set(CPACK_PACKAGE_DESCRIPTION
"Quovane400 talks HTTP or HTTPS to a Quovane400 gateway on an IBM i, runs
the host's interactive programs and shows each of their display-file
formats as a native form of the desktop, with subfiles as grids, function
keys, messages and help. Its component programs (object broker, query
program, help agent, document converter, signer and file manager) are
installed in /usr/lib/quovane400.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_PACKAGE_NAME quovane400)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# TIFF pictures are read through Qt's image-format plugins, which no
# library links, the scanner loads SANE and libtiff when a scan is asked
# for and the Excel export libxlsxwriter when a workbook is written: named
# here, beside the libraries dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, libsane1, libtiff6, libxlsxwriter4")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

# uninstall: removes what the last whole `cmake --install` of this build
# put in place (install_manifest.txt) and then the folders of our own that
# it left empty; nothing else, so the user's settings, data and secrets stay.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DQV_MANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/QvUninstall.cmake
  COMMENT "Removing the files listed in install_manifest.txt"
  VERBATIM)
