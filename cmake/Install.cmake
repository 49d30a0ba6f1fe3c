# `cmake --install` lays the game out as a Linux game: the program in bin/
# (games/ in the Debian package), its data in share/quillorb/, a manual page,
# and a desktop entry, icons and AppStream metadata for menus and software
# centres. The desktop files live in dist/; the icons
# are drawn by tools/make_icons.py.
include(GNUInstallDirs)
set(QUILLORB_APP_ID io.github.quillorb.quillorb)
set(QUILLORB_INSTALLED_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/quillorb)

# The game looks for res/ there last, after the working directory, its own
# folder and <bin>/../share/quillorb (an install moved elsewhere as a whole).
target_compile_definitions(quillorb PRIVATE
  QUILLORB_INSTALLED_DATA_DIR="${QUILLORB_INSTALLED_DATA_DIR}"
  QUILLORB_VERSION="${PROJECT_VERSION}")

install(TARGETS quillorb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res DESTINATION ${CMAKE_INSTALL_DATADIR}/quillorb)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${QUILLORB_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${QUILLORB_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/dist/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/dist/quillorb.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The player's README (the repository's own is the developers').
install(FILES ${CMAKE_SOURCE_DIR}/dist/README.player.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(QUILLORB_TESTS)
  add_test(NAME install.desktop_files
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/validate_desktop_files.sh
                   ${CMAKE_SOURCE_DIR}/dist ${QUILLORB_APP_ID})
  add_test(NAME install.run_installed
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/run_installed.sh
                   ${CMAKE_BINARY_DIR} $<TARGET_FILE:quillorb> ${QUILLORB_APP_ID}
                   ${QUILLORB_INSTALLED_DATA_DIR})
  set_tests_properties(install.desktop_files install.run_installed
                       PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
