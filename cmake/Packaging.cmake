# Packages for players, made by CPack from the install rules' components:
#   cmake --build --preset release --target package
# gives in the build folder
#   quadrelle_<version>-<revision>_amd64.deb   for apt: /usr/games/quadrelle, assets in
#       /usr/share/quadrelle, the fonts from Debian's fonts-quicksand, man page, copyright,
#       changelog, and Depends naming every library the game loads, at start or later;
#   quadrelle-<version>-linux-x86_64.tar.gz     one folder that runs wherever it is unpacked.
#
# Components: bin, data, fonts and desktop make a plain cmake --install (and the archive, with
# its own desktop entry); deb and archive are installed only when a package asks for them.

set(QUADRELLE_DEB_REVISION 1)
set(QUADRELLE_MAINTAINER "Quadrelle maintainers <maintainers@users.noreply.c-seed-972999d5.example>")
set(QUADRELLE_PACKAGING ${CMAKE_BINARY_DIR}/packaging)
set(QUADRELLE_DEB_DOC share/doc/quadrelle)

# --- The desktop entries of the packages -----------------------------------------------------
# The .deb names its binary by the path it installs; the archive by name only, so no folder of
# this machine (the build's, or CPack's staging folder) is written into it.
file(READ ${CMAKE_SOURCE_DIR}/dist/linux/${QUADRELLE_APP_ID}.desktop.in QUADRELLE_ENTRY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/dist/linux/${QUADRELLE_APP_ID}.desktop.in)
foreach(kind deb archive)
  if(kind STREQUAL "deb")
    set(exec /usr/games/quadrelle)
  else()
    set(exec quadrelle)
  endif()
  string(REPLACE "Exec=QUADRELLE_INSTALLED_BINARY" "Exec=${exec}" entry "${QUADRELLE_ENTRY}")
  file(CONFIGURE OUTPUT ${QUADRELLE_PACKAGING}/${kind}/${QUADRELLE_APP_ID}.desktop
    CONTENT "${entry}" @ONLY)
  install(FILES ${QUADRELLE_PACKAGING}/${kind}/${QUADRELLE_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${kind} EXCLUDE_FROM_ALL)
endforeach()

# --- The .deb: binary in /usr/games, documents in /usr/share/doc/quadrelle ---------------------
install(TARGETS quadrelle RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)

# The fonts: Debian's fonts-quicksand, which has both styles the game uses, linked into the
# asset folder (relative links, as both ends are under /usr), with atlases baked here from those
# very files. A bake is used only for the file it was made from: should that package change
# them, or where this machine lacks them, the game bakes its own on its first start.
set(QUADRELLE_SYSTEM_FONT_DIR /usr/share/fonts/truetype/quicksand)
set(QUADRELLE_SYSTEM_FONTS ${QUADRELLE_SYSTEM_FONT_DIR}/Quicksand-Regular.ttf
  ${QUADRELLE_SYSTEM_FONT_DIR}/Quicksand-Bold.ttf)
set(QUADRELLE_DEB_FONT_BAKES ON)
foreach(font IN LISTS QUADRELLE_SYSTEM_FONTS)
  if(NOT EXISTS ${font})
    set(QUADRELLE_DEB_FONT_BAKES OFF)
  endif()
endforeach()
if(QUADRELLE_DEB_FONT_BAKES)
  set(bakes ${QUADRELLE_PACKAGING}/deb/fonts/Quicksand-Regular.atlas
    ${QUADRELLE_PACKAGING}/deb/fonts/Quicksand-Bold.atlas)
  add_custom_command(OUTPUT ${bakes}
    COMMAND quadrelle_bake_fonts ${QUADRELLE_PACKAGING}/deb/fonts ${QUADRELLE_SYSTEM_FONTS}
    DEPENDS quadrelle_bake_fonts ${QUADRELLE_SYSTEM_FONTS}
    COMMENT "Baking atlases of Debian's Quicksand fonts" VERBATIM)
  add_custom_target(quadrelle_deb_font_bakes ALL DEPENDS ${bakes})
  install(FILES ${bakes} DESTINATION ${CMAKE_INSTALL_DATADIR}/quadrelle/fonts
    COMPONENT deb EXCLUDE_FROM_ALL)
else()
  message(STATUS "No ${QUADRELLE_SYSTEM_FONT_DIR}: the .deb goes without baked font atlases, "
                 "made on the game's first start (apt-get install fonts-quicksand to bake them)")
endif()
install(CODE "
  set(fonts \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quadrelle/fonts\")
  file(MAKE_DIRECTORY \"\${fonts}\")
  foreach(style Regular Bold)
    file(CREATE_LINK ../../fonts/truetype/quicksand/Quicksand-\${style}.ttf
      \"\${fonts}/Quicksand-\${style}.ttf\" SYMBOLIC)
  endforeach()" COMPONENT deb EXCLUDE_FROM_ALL)

# The newest release of the AppStream metadata is the version; its releases make the changelog.
set(QUADRELLE_METAINFO ${CMAKE_SOURCE_DIR}/dist/linux/${QUADRELLE_APP_ID}.metainfo.xml)
set(QUADRELLE_DEB_DOCS ${QUADRELLE_PACKAGING}/deb/doc/copyright
  ${QUADRELLE_PACKAGING}/deb/doc/changelog.Debian.gz ${QUADRELLE_PACKAGING}/deb/man/quadrelle.6.gz)
add_custom_command(OUTPUT ${QUADRELLE_DEB_DOCS}
  COMMAND ${CMAKE_COMMAND} -DOUT=${QUADRELLE_PACKAGING}/deb
    -DBINARY=$<TARGET_FILE:quadrelle> -DMETAINFO=${QUADRELLE_METAINFO}
    -DCOPYRIGHT=${CMAKE_SOURCE_DIR}/dist/debian/copyright.in
    -DFONT_LICENSE=${CMAKE_SOURCE_DIR}/assets/fonts/OFL.txt
    -DREVISION=${QUADRELLE_DEB_REVISION} "-DMAINTAINER=${QUADRELLE_MAINTAINER}"
    -P ${CMAKE_SOURCE_DIR}/cmake/DebianDocs.cmake
  DEPENDS quadrelle ${QUADRELLE_METAINFO} ${CMAKE_SOURCE_DIR}/dist/debian/copyright.in
    ${CMAKE_SOURCE_DIR}/assets/fonts/OFL.txt ${CMAKE_SOURCE_DIR}/cmake/DebianDocs.cmake
  COMMENT "Writing the man page, copyright and changelog of the .deb" VERBATIM)
add_custom_target(quadrelle_deb_docs ALL DEPENDS ${QUADRELLE_DEB_DOCS})
install(FILES ${QUADRELLE_PACKAGING}/deb/doc/copyright
  ${QUADRELLE_PACKAGING}/deb/doc/changelog.Debian.gz
  DESTINATION ${QUADRELLE_DEB_DOC} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${QUADRELLE_PACKAGING}/deb/man/quadrelle.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quadrelle
  COMPONENT deb EXCLUDE_FROM_ALL)

# --- CPack ------------------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME quadrelle)
set(CPACK_PACKAGE_VENDOR "Quadrelle")
set(CPACK_PACKAGE_CONTACT "${QUADRELLE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D puzzle game of turning and dropping pieces on a tower")
set(CPACK_PACKAGE_DESCRIPTION [[
Turn, flip and drop pieces onto a slowly rising tower of 2 x 2 cube layers.
Full layers burst, what lies above breaks up and falls again, and chains
follow. Four modes (Standard, Survival, Time Trial and Brick Pick), each
opened by a good score in the one before. Plays with the mouse, the
keyboard or a gamepad.]])
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_INSTALL_CMAKE_PROJECTS_DEB
  "${CMAKE_BINARY_DIR};quadrelle;data;/;${CMAKE_BINARY_DIR};quadrelle;deb;/")
set(CPACK_INSTALL_CMAKE_PROJECTS_TGZ "${CMAKE_BINARY_DIR};quadrelle;bin;/")
foreach(component data fonts archive)
  string(APPEND CPACK_INSTALL_CMAKE_PROJECTS_TGZ ";${CMAKE_BINARY_DIR};quadrelle;${component};/")
endforeach()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackPerGenerator.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUADRELLE_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides what the binary links (found by dpkg-shlibdeps): what SDL and the game load at run
# time. EGL for headless runs and Wayland, GL for an X11 window, SDL2_mixer when the sound
# device opens; the Mesa drivers behind EGL and GL; xdg-open for the links the game opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libegl1, libgl1, libsdl2-mixer-2.0-0 (>= 2.6), fonts-quicksand")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl-mesa0, libglx-mesa0, libgl1-mesa-dri, xdg-utils")

# The archive unpacks into one folder of this name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_FILE_NAME quadrelle-${PROJECT_VERSION}-linux-x86_64)

include(CPack)
