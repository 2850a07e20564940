# Installs the programs as a Linux desktop program (cmake --install) and packages them as a Debian
# package (cpack -G DEB in the build folder):
#   bin/corvane, bin/corvane-replay
#   share/man/man1/corvane.1.gz, share/man/man1/corvane-replay.1.gz
#   share/corvane/resources/        the browser companion's extension folders, which the program
#                                   copies for the user, and the KWin script (a build keeps them
#                                   beside the program)
#   share/applications/corvane.desktop, share/icons/hicolor/scalable/apps/corvane.svg
#   share/gnome-shell/extensions/UUID/  the GNOME Shell extension that shows Corvane the windows,
#                                   one folder for GNOME 43-44 and one for 45 and later (the shell
#                                   loads the one made for it once the user turns it on)
#   share/lintian/overrides/corvane  the lintian tags that are wrong for this package, and why
#   lib/udev/rules.d/70-corvane-touchpads.rules   the user at the seat may read touchpads
#   share/corvane/udev/71-corvane-uinput.rules    for users who want posting through /dev/uinput
#                                                 to copy to /etc/udev/rules.d (not active as installed)
#   share/doc/corvane/              README.md with the pictures and pages it links (docs/), the
#                                   example recordings (examples/), copyright (the licences of
#                                   what we use) and changelog.Debian.gz
include(GNUInstallDirs)

# Who answers for the package: its Maintainer field and the changelog's signature. A placeholder
# of the project's own (the .invalid domain is reserved for names that never resolve) until the
# project has an address; a packager sets theirs with -DCORVANE_MAINTAINER=.
set(CORVANE_MAINTAINER "Corvane developers <maintainers@corvane.invalid>"
    CACHE STRING "The Debian package's maintainer, \"Name <address>\"")
# The package's own revision of the program's version, as Debian numbers a package that is not
# Debian's own: its changelog is then changelog.Debian.gz.
set(CORVANE_PACKAGE_RELEASE 1)
set(CORVANE_PACKAGE_VERSION ${PROJECT_VERSION}-${CORVANE_PACKAGE_RELEASE})
set(corvane_doc ${CMAKE_INSTALL_DATADIR}/doc/corvane)

# Manual pages and the changelog are installed compressed, as Debian keeps them; gzip -n leaves
# the name and time out, so that the package is the same from one build to the next.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS resources/linux/changelog.in)
file(READ resources/linux/changelog.in corvane_changelog_template)
string(CONFIGURE "${corvane_changelog_template}" corvane_changelog @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian CONTENT "${corvane_changelog}")
set(corvane_compressed)
foreach(source docs/man/corvane.1 docs/man/corvane-replay.1 ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian)
  get_filename_component(name ${source} NAME)
  get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND gzip -9n -c ${absolute} > ${compressed}
                     DEPENDS ${absolute}
                     COMMENT "Compressing ${name}")
  list(APPEND corvane_compressed ${compressed})
endforeach()
add_custom_target(corvane_compressed_docs ALL DEPENDS ${corvane_compressed})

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
  # The KWin script that shows the program other programs' windows on KDE Plasma (KWin reads it
  # from here when the program asks it to load it).
  install(FILES resources/kwin/corvane-windows.js DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane/resources/kwin)
  # The entry names the program by its full path under the prefix given at install time: KWin grants
  # its fake input (keys, clicks and scrolls on KDE Plasma) to the program an entry's Exec names
  # that way, and to no other.
  install(CODE "
    file(READ \"${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/corvane.desktop.in\" entry)
    string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" entry \"\${entry}\")
    set(to \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    message(STATUS \"Installing: \${to}/corvane.desktop\")
    file(MAKE_DIRECTORY \"\${to}\")
    file(WRITE \"\${to}/corvane.desktop\" \"\${entry}\")
  ")
  install(FILES resources/linux/corvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # udev reads its rules from /usr/lib/udev/rules.d (under another prefix they are not read).
  install(FILES resources/linux/70-corvane-touchpads.rules DESTINATION lib/udev/rules.d)
  # Write access to /dev/uinput lets the input group type into every program: only a user's own
  # choice puts it in force.
  install(FILES resources/linux/71-corvane-uinput.rules DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane/udev)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/corvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  foreach(uuid IN LISTS CORVANE_GNOME_SHELL_UUIDS)
    install(DIRECTORY ${CORVANE_GNOME_SHELL_EXTENSIONS}/${uuid} DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
  endforeach()
endif()
if(TARGET corvane-replay)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/corvane-replay.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Where lintian finds the package's word on a tag that does not apply to it (each says why).
install(FILES resources/linux/corvane.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME corvane)

file(READ resources/linux/copyright.in copyright_head)
file(READ resources/icons/lucide/LICENSE lucide_licence)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/copyright CONTENT "${copyright_head}${lucide_licence}")
install(FILES README.md ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${corvane_doc})
# What the README links to, at the same place beside it.
install(FILES docs/recording-format.md DESTINATION ${corvane_doc}/docs)
# The recordings it names, to play with corvane-replay.
install(DIRECTORY examples/ DESTINATION ${corvane_doc}/examples)
install(DIRECTORY docs/ DESTINATION ${corvane_doc}/docs FILES_MATCHING PATTERN "*.png" PATTERN "man" EXCLUDE)

# The package depends on the Debian packages of the libraries the programs link (dpkg-shlibdeps
# finds them), so that apt brings in Qt, libevdev, libudev, ICU and the X libraries.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CORVANE_PACKAGE_RELEASE})
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "${CORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trackpad gestures that run actions")
# Lines of at most 80 characters, as dpkg and apt show them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvane reads the raw contacts of every multitouch touchpad (evdev),\n"
    "recognizes taps, swipes, holds, circles, pinches and more, and runs the\n"
    "action assigned to each: a key combination (posted through XTest), a shell\n"
    "command or a system action. It lives in the system tray and has a settings\n"
    "window. A built-in window manager arranges windows on X11 desktops, and on\n"
    "GNOME through the GNOME Shell extension it brings.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# "Reveal in Finder", the extension folder and links open with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
