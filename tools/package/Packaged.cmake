# Run by CPack on each package's staged files before it packs them. The .deb links the font to
# the copy fonts-dejavu-core installs (its dependency) and drops the copy's licence, which that
# package carries; the tarball keeps the font and its licence, as the build tree does.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(fonts "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_GAME_FONT_DIR}")
  if(NOT EXISTS "${fonts}/DejaVuSans.ttf")
    message(FATAL_ERROR "the staged package has no ${fonts}/DejaVuSans.ttf")
  endif()
  file(REMOVE "${fonts}/DejaVuSans.ttf" "${fonts}/DejaVuSans.copyright")
  # Relative, as Debian wants links within one top folder.
  file(RELATIVE_PATH link "${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_GAME_FONT_DIR}" "${CPACK_GAME_SYSTEM_FONT}")
  file(CREATE_LINK "${link}" "${fonts}/DejaVuSans.ttf" SYMBOLIC)
endif()
