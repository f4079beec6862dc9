# The Debian package an office installs (make package): the two programs on the PATH, the
# program folder in <prefix>/share/quorvane (where an installed program looks for it, beside
# <prefix>/bin), the menu entry and its icon where desktops look for them, and the documents
# Debian asks of every package. Included from the top CMakeLists.txt after the programs and the
# resources are declared.
include(GNUInstallDirs)

set(QV_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/quorvane)
set(QV_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)

install(TARGETS quorvane quorvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The program folder as the build makes it from resources/ and the pictures tool, named one by
# one: whatever else a developer leaves in bin/ (debug.txt, a database) stays out of the package.
# (A text resource name.utf8.ext is shipped encoded as name.ext; templates name.in are not.)
set(QV_SHIPPED_RESOURCES)
foreach(res IN LISTS QV_PLAIN_RESOURCES)
  string(REPLACE ".utf8." "." out ${res})
  if(NOT out MATCHES "\\.in$")
    list(APPEND QV_SHIPPED_RESOURCES ${out})
  endif()
endforeach()
foreach(out IN LISTS QV_SHIPPED_RESOURCES)
  get_filename_component(out_dir ${out} DIRECTORY)
  install(FILES ${QV_BIN}/${out} DESTINATION ${QV_SHARE_DIR}/${out_dir})
endforeach()
install(DIRECTORY ${QV_BIN}/Pics DESTINATION ${QV_SHARE_DIR})

# The menu entry names the program on the PATH and the icon by its theme name.
set(QV_DESKTOP_EXEC quorvane)
set(QV_DESKTOP_ICON quorvane)
configure_file(resources/quorvane.desktop.in ${QV_PACKAGE_DIR}/quorvane.desktop @ONLY)
install(FILES ${QV_PACKAGE_DIR}/quorvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QV_BIN}/Pics/quorvane.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# Debian's documents: the copyright, and the changelog and manual pages compressed as Debian
# compresses them (no time stamp, so the same sources make the same package).
set(QV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvane)
configure_file(cmake/package/changelog.in ${QV_PACKAGE_DIR}/changelog @ONLY)
foreach(page quorvane.1 quorvane-cli.1)
  configure_file(cmake/package/${page}.in ${QV_PACKAGE_DIR}/${page} @ONLY)
endforeach()
foreach(file changelog quorvane.1 quorvane-cli.1)
  execute_process(COMMAND gzip -9nf ${QV_PACKAGE_DIR}/${file} RESULT_VARIABLE gzip_failed)
  if(gzip_failed)
    message(FATAL_ERROR "gzip could not compress ${QV_PACKAGE_DIR}/${file}")
  endif()
endforeach()
install(FILES cmake/package/copyright ${QV_PACKAGE_DIR}/changelog.gz DESTINATION ${QV_DOC_DIR})
install(FILES ${QV_PACKAGE_DIR}/quorvane.1.gz ${QV_PACKAGE_DIR}/quorvane-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders the package makes are 755 whatever the umask of the one who builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hebrew database program for matchmakers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvane is a right-to-left Hebrew desktop database program around one SQLite
file. A text configuration declares the tables, their columns and the views
that open as tab pages; the program shows and edits the records, keeps dates in
the Hebrew or Gregorian calendar and keeps the data safe with backups. Its
matchmaking application grades candidates against both sides' wishes and keeps
the proposals. The quorvane-cli tool runs the same operations from scripts.")
set(QV_PACKAGE_MAINTAINER "Quorvane maintainers <maintainers@users.noreply.c-seed-d6ae089e.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries come from the programs themselves; what Qt loads at run time does not show
# there: the platform plugins (a window at all), Qt's Hebrew translations (the standard
# buttons) and the Hebrew font the windows ask for (Liberation Sans, also Arial's stand-in).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2")
# More Hebrew faces, and the desktop's opener for files and folders the program hands over.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "culmus, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sqlitebrowser")
# make package builds the two programs and their resources only, not the tests and benchmarks
# that "all" holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
