# Installing and packaging the game: `cmake --install` lays out the program in bin/, its
# content in share/<game>/, a desktop entry and its icons, as the freedesktop conventions want;
# `make package` makes a .deb (its library dependencies found by dpkg-shlibdeps) and a .tar.gz.
set(GAME_MAINTAINER "${GAME_PUBLISHER}" CACHE STRING "Maintainer named by the .deb package")

# The program is build/game in the build tree and bin/<game> once installed.
set(GAME_INSTALLED_PROGRAM ${CMAKE_INSTALL_BINDIR}/${GAME_NAME})
install(PROGRAMS $<TARGET_FILE:game> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${GAME_NAME})
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_STRIP} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GAME_INSTALLED_PROGRAM}\")
  endif()")

# The content, as the build completed it; the icons go to the icon theme instead.
install(DIRECTORY ${GAME_CONTENT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${GAME_NAME}
  PATTERN icons EXCLUDE)

# The desktop entry, its icons and the software centres' description, named after the
# application's identifier.
configure_file(${CMAKE_CURRENT_LIST_DIR}/game.desktop.in ${CMAKE_BINARY_DIR}/package/${GAME_PACKAGE_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/${GAME_PACKAGE_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_LIST_DIR}/game.metainfo.xml.in ${CMAKE_BINARY_DIR}/package/${GAME_PACKAGE_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/${GAME_PACKAGE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 128 256)
  install(FILES ${GAME_CONTENT}/icons/icon_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${GAME_PACKAGE_ID}.png)
endforeach()

# The copyright note, with the shipped font's licence in full.
file(READ ${GAME_FONT_LICENCE} FONT_LICENCE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${GAME_NAME})

set(CPACK_PACKAGE_NAME ${GAME_NAME})
set(CPACK_PACKAGE_VENDOR ${GAME_PUBLISHER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${GAME_TITLE}: ${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Ten timed levels: swipe between lanes, jump and tap hidden objects\n\
for cash, or drive the bus to its parking bays before the clock runs out.\n\
Also a garage of characters, a hidden-object picture game and an image gallery.")
set(CPACK_PACKAGE_CONTACT ${GAME_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens the GL library only when the window asks for a GPU context, so dpkg-shlibdeps cannot
# see it; without it the window falls back to drawing in software.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
include(CPack)
