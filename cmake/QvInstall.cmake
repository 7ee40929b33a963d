# Where an installed client keeps its files, below the install prefix. One
# build serves "/usr" and "~/.local": the programs find these folders
# relative to their own folder first (../lib/quovane400, ../share/quovane400)
# and only then at the compile-time prefix. src/platform/ProductRoots.h names
# the same folders for the lookups.
include(GNUInstallDirs)

# Our component programs are private to the client, not commands of the
# user: Debian keeps such programs in lib/<package> (never the multiarch
# library folder, which the lookup could not derive from the program folder).
set(QV_INSTALL_PKGLIBDIR "lib/quovane400")
set(QV_INSTALL_PKGDATADIR "${CMAKE_INSTALL_DATADIR}/quovane400")
set(QV_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/quovane400")
# The message table and the user-interface translations (the build makes
# none yet) are looked up here, relative to the program folder.
set(QV_INSTALL_STRINGSDIR "${QV_INSTALL_PKGDATADIR}/strings")
set(QV_INSTALL_TRANSLATIONSDIR "${QV_INSTALL_PKGDATADIR}/translations")
# Folders made by an install are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# qv_install_program(<target> [COMPONENT_PROGRAM]): the one install rule of
# every program the client ships. Commands of the user (the client and
# qv400up) go to the bin folder; a component program, which only the
# client's component lookup starts, goes to lib/quovane400. Programs are
# installed 0755 and are part of the "client" install component, the one the
# Debian package holds.
function(qv_install_program target)
  cmake_parse_arguments(_qv "COMPONENT_PROGRAM" "" "" ${ARGN})
  if(_qv_COMPONENT_PROGRAM)
    set(_dest "${QV_INSTALL_PKGLIBDIR}")
  else()
    set(_dest "${CMAKE_INSTALL_BINDIR}")
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_INSTALLED_PROGRAMS ${target})
  install(TARGETS ${target}
    RUNTIME DESTINATION "${_dest}"
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    COMPONENT client)
endfunction()

# qv_install_data(<destination> <files...>): data files of the client, 0644.
function(qv_install_data dest)
  install(FILES ${ARGN} DESTINATION "${dest}"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT client)
endfunction()
