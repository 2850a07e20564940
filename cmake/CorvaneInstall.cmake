# Installs the programs as a Linux desktop program (cmake --install) and packages them as a Debian
# package (cpack -G DEB in the build folder):
#   bin/corvane, bin/corvane-replay
#   share/corvane/resources/        the browser companion's extension folders, which the program
#                                   copies for the user (a build keeps them beside the program)
#   share/applications/corvane.desktop, share/icons/hicolor/scalable/apps/corvane.svg
#   share/doc/corvane/              README.md and copyright (the licences of what we use)
include(GNUInstallDirs)

set(CORVANE_VERSION 0.1.0)
set(corvane_doc ${CMAKE_INSTALL_DATADIR}/doc/corvane)

foreach(program corvane corvane-replay)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(TARGET corvane)
  # Each browser loads its folder on its own, so each gets its own copy of the one script.
  set(companion ${CMAKE_CURRENT_SOURCE_DIR}/resources/BrowserCompanion)
  foreach(browser Chromium Firefox)
    set(to ${CMAKE_INSTALL_DATADIR}/corvane/resources/BrowserCompanion/${browser})
    install(DIRECTORY ${companion}/${browser}/ DESTINATION ${to})
    install(FILES ${companion}/scroll.js DESTINATION ${to})
  endforeach()
  install(FILES resources/linux/corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES resources/linux/corvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

file(READ resources/linux/copyright.in copyright_head)
file(READ resources/icons/lucide/LICENSE lucide_licence)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/copyright CONTENT "${copyright_head}${lucide_licence}")
install(FILES README.md ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${corvane_doc})

# The package depends on the Debian packages of the libraries the programs link (dpkg-shlibdeps
# finds them), so that apt brings in Qt, libevdev, libudev, ICU and the X libraries.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${CORVANE_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Corvane developers <corvane@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trackpad gestures that run actions")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvane reads the raw contacts of every multitouch touchpad (evdev), recognizes taps,\n"
    "swipes, holds, circles, pinches and more, and runs the action assigned to each: a key\n"
    "combination (posted through XTest), a shell command or a system action. It lives in the\n"
    "system tray and has a settings window.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
