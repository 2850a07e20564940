# Corvane's GNOME Shell extension, in the two formats GNOME Shell loads: GNOME 43 and 44 take a
# script of the old `imports` kind with init()/enable()/disable(), GNOME 45 and later an ES module
# whose default export extends Extension. One body (resources/gnome-shell/service.js) serves both:
# each format adds its own head (the imports) and tail (the entry points). Each lands, with its
# metadata, in build/gnome-shell/extensions/UUID/, as GNOME Shell finds extensions in
# XDG_DATA_HOME/gnome-shell/extensions/ (the tests' session installs them from there).
set(CORVANE_GNOME_SHELL_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/resources/gnome-shell)
set(CORVANE_GNOME_SHELL_EXTENSIONS ${CMAKE_CURRENT_BINARY_DIR}/gnome-shell/extensions)
set(CORVANE_GNOME_SHELL_UUIDS)
foreach(format gnome43 gnome45)
  set(folder ${CORVANE_GNOME_SHELL_SOURCE}/${format})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${folder}/head.js ${CORVANE_GNOME_SHELL_SOURCE}/service.js ${folder}/tail.js ${folder}/metadata.json)
  file(READ ${folder}/metadata.json metadata)
  string(JSON uuid GET "${metadata}" uuid)
  list(APPEND CORVANE_GNOME_SHELL_UUIDS ${uuid})
  file(READ ${folder}/head.js head)
  file(READ ${CORVANE_GNOME_SHELL_SOURCE}/service.js body)
  file(READ ${folder}/tail.js tail)
  # Written only when it changed, so that an unchanged extension does not run what depends on it.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/gnome-shell/${format}.js "${head}${body}${tail}")
  configure_file(${CMAKE_CURRENT_BINARY_DIR}/gnome-shell/${format}.js
                 ${CORVANE_GNOME_SHELL_EXTENSIONS}/${uuid}/extension.js COPYONLY)
  configure_file(${folder}/metadata.json ${CORVANE_GNOME_SHELL_EXTENSIONS}/${uuid}/metadata.json COPYONLY)
endforeach()
