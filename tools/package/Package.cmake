# Installing and packaging the game: `cmake --install` lays out the program in games/ (where
# Debian keeps games), its content in share/<game>/, a desktop entry and its icons, as the
# freedesktop conventions want, its manual page, changelog and copyright; `make package` makes
# a .deb (its library dependencies found by dpkg-shlibdeps) and a .tar.gz.
set(maintainer_help "Maintainer named by the .deb package and its changelog, as \"Name <address>\"")
set(GAME_MAINTAINER "${GAME_PUBLISHER} <lane-runner@small-studio.example>" CACHE STRING "${maintainer_help}")
# Build trees configured before the address was asked for hold the publisher's name alone.
if(GAME_MAINTAINER STREQUAL GAME_PUBLISHER)
  set(GAME_MAINTAINER "${GAME_PUBLISHER} <lane-runner@small-studio.example>" CACHE STRING "${maintainer_help}" FORCE)
endif()
if(NOT GAME_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "GAME_MAINTAINER must read \"Name <address>\", got \"${GAME_MAINTAINER}\"")
endif()

# The program is build/game in the build tree and games/<game> once installed.
set(GAME_INSTALLED_PROGRAM ${GAME_INSTALL_GAMESDIR}/${GAME_NAME})
install(PROGRAMS $<TARGET_FILE:game> DESTINATION ${GAME_INSTALL_GAMESDIR} RENAME ${GAME_NAME})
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

# The copyright note: the game's licence, and the shipped font's in full.
file(READ ${GAME_FONT_LICENCE} FONT_LICENCE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE GAME_LICENCE)
# Bullet and Box2D, when the program has them linked in (cmake/NativeLibraries.cmake), bring
# their notes as their Debian source packages give them.
set(GAME_LINKED_LICENCES "")
if(GAME_STATIC_PHYSICS)
  file(READ ${NATIVE_DEPS}/copyright/bullet BULLET_LICENCE)
  file(READ ${NATIVE_DEPS}/copyright/box2d BOX2D_LICENCE)
  string(CONCAT GAME_LINKED_LICENCES "\nThe program has the Bullet physics library (its dynamics, collision and linear "
    "maths)\nand the Box2D library linked in, built from Debian's source packages bullet and box2d.\n"
    "Their copyright notes, as those packages give them, follow.\n\nBullet:\n\n${BULLET_LICENCE}\nBox2D:\n\n${BOX2D_LICENCE}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${GAME_NAME})

# The changelog, in Debian's form, from CHANGELOG.md; and the manual page. Both compressed as
# Debian wants them (gzip -9, no name or time stamp, so the same sources give the same bytes).
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
game_debian_changelog(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_BINARY_DIR}/package/changelog)
configure_file(${CMAKE_SOURCE_DIR}/docs/${GAME_NAME}.6 ${CMAKE_BINARY_DIR}/package/${GAME_NAME}.6 COPYONLY)
set(GAME_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package/changelog.gz ${CMAKE_BINARY_DIR}/package/${GAME_NAME}.6.gz)
add_custom_command(OUTPUT ${GAME_PACKAGE_DOCS}
  COMMAND gzip -9nkf changelog ${GAME_NAME}.6
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog ${CMAKE_BINARY_DIR}/package/${GAME_NAME}.6
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
  COMMENT "Compressing the changelog and the manual page")
add_custom_target(package_docs ALL DEPENDS ${GAME_PACKAGE_DOCS})
add_dependencies(game package_docs)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${GAME_NAME})
install(FILES ${CMAKE_BINARY_DIR}/package/${GAME_NAME}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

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
# see it; without it the window falls back to drawing in software. The .deb takes the font from
# fonts-dejavu-core (a link in place of the copy the tarball ships: Packaged.cmake). SDL itself
# is loaded when the window opens, EGL when a headless run draws on the GPU, so dpkg-shlibdeps
# does not see them either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libsdl2-2.0-0, fonts-dejavu-core")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/Packaged.cmake)
set(CPACK_GAME_FONT_DIR ${CMAKE_INSTALL_DATADIR}/${GAME_NAME}/fonts)
set(CPACK_GAME_SYSTEM_FONT ${GAME_FONT_SOURCE})
include(CPack)
