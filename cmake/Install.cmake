# Installation and the Debian package. Included after every room, so the guards see which
# programs exist; whatever has not been built yet is simply left out.
include(GNUInstallDirs)

set(VARNEL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/varnel)
# Two packages: "varnel", the reading program an operator installs, and "varnel-demo", the
# simulated readers with their demo folder and test tools. The simulated libraries are
# architecture-dependent, so they go under lib/<multiarch>/varnel, never beside the programs.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VARNEL_DEMO_LIB_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/varnel)
else()
  set(VARNEL_DEMO_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/varnel)
endif()
set(VARNEL_MAIN_PROGRAMS varnel dizgen varnel-batch varnel-center varnel-form varnel-report)
set(VARNEL_DEMO_PROGRAMS varnel-deck varnel-sim-serial)

foreach(component main demo)
  string(TOUPPER ${component} upper)
  foreach(program ${VARNEL_${upper}_PROGRAMS})
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
              COMPONENT ${component})
    endif()
  endforeach()
endforeach()
install(PROGRAMS ${PROJECT_BINARY_DIR}/tools/varnel-demo DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT demo)
foreach(lib varnel_sim_omrapi OmrUsb)
  if(TARGET ${lib})
    install(TARGETS ${lib} LIBRARY DESTINATION ${VARNEL_DEMO_LIB_DIR} COMPONENT demo)
  endif()
endforeach()

file(GLOB VARNEL_FORMS ${PROJECT_SOURCE_DIR}/samples/*.fmt)
install(FILES ${VARNEL_FORMS} DESTINATION ${VARNEL_SHARE_DIR}/forms COMPONENT main)
install(FILES ${PROJECT_SOURCE_DIR}/tools/varnel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT main)
install(FILES ${PROJECT_SOURCE_DIR}/tools/varnel-demo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT demo)
# One icon for both desktop entries; the demo's package needs the program's.
install(FILES ${PROJECT_SOURCE_DIR}/tools/varnel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT main)

# The maintainer of both packages, in their control files, copyright files and changelogs.
set(VARNEL_MAINTAINER "Varnel <varnel@example.org>" CACHE STRING
    "Maintainer of the Debian packages, \"Name <address>\"")
# Each package's copyright file and changelog, as Debian keeps them (the changelog of a
# native package is changelog.gz).
configure_file(${PROJECT_SOURCE_DIR}/tools/debian/copyright.in
               ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/tools/debian/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
    COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
    VERBATIM)
add_custom_target(varnel_debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
foreach(component main demo)
  if(component STREQUAL main)
    set(package varnel)
  else()
    set(package varnel-demo)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# One manual page a program, compressed as Debian keeps them.
set(VARNEL_MAN_PAGES)
foreach(component main demo)
  string(TOUPPER ${component} upper)
  set(pages ${VARNEL_${upper}_PROGRAMS})
  if(component STREQUAL demo)
    list(APPEND pages varnel-demo)
  endif()
  foreach(page ${pages})
    set(out ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/tools/man/${page}.1 > ${out}
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/man/${page}.1
        VERBATIM)
    list(APPEND VARNEL_MAN_PAGES ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
endforeach()
add_custom_target(varnel_man_pages ALL DEPENDS ${VARNEL_MAN_PAGES})

# The demo program folder, laid out by the same script as README's first command. The
# simulated reader libraries live only here, never beside the programs, so that they cannot
# stand in for a real reader's libraries by accident.
if(TARGET varnel-deck)
  set(VARNEL_DEMO_FOLDER ${PROJECT_BINARY_DIR}/demo-folder)
  file(GLOB VARNEL_ANSWERS ${PROJECT_SOURCE_DIR}/samples/answers/*.txt
       ${PROJECT_SOURCE_DIR}/samples/keys/*.txt ${PROJECT_SOURCE_DIR}/samples/rosters/*.csv)
  set(VARNEL_DEMO_LIBS)
  foreach(lib varnel_sim_omrapi OmrUsb)
    if(TARGET ${lib})
      list(APPEND VARNEL_DEMO_LIBS ${lib})
    endif()
  endforeach()
  add_custom_command(
      OUTPUT ${VARNEL_DEMO_FOLDER}/sim-deck.txt
      COMMAND bash ${PROJECT_SOURCE_DIR}/tools/make-demo-folder ${VARNEL_DEMO_FOLDER}
              ${PROJECT_BINARY_DIR}
      DEPENDS varnel-deck ${VARNEL_DEMO_LIBS} ${VARNEL_FORMS} ${VARNEL_ANSWERS}
              ${PROJECT_SOURCE_DIR}/tools/make-demo-folder ${PROJECT_SOURCE_DIR}/tools/sim-settings.sh
      COMMENT "Laying out the demo program folder"
      VERBATIM)
  add_custom_target(varnel_demo_folder ALL DEPENDS ${VARNEL_DEMO_FOLDER}/sim-deck.txt)
  # The folder's copies of the simulated libraries stay out: varnel-demo links them in from
  # their own place.
  install(DIRECTORY ${VARNEL_DEMO_FOLDER}/ DESTINATION ${VARNEL_SHARE_DIR}/demo
          USE_SOURCE_PERMISSIONS COMPONENT demo PATTERN "*.so" EXCLUDE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_VENDOR "Varnel")
set(CPACK_PACKAGE_CONTACT "${VARNEL_MAINTAINER}")
# No package-wide summary: CPack would put it in front of both packages' descriptions, so
# each package's first line of CPACK_COMPONENT_<X>_DESCRIPTION is its own synopsis.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main demo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries the programs link come from dpkg-shlibdeps, with their versions; what they
# load at run time is named here: the SQLite driver of Qt SQL, Qt's Turkish dialogs and the
# stand-ins for the window's fonts; Liberation Sans is also the printed sheet's type, and
# Qt's offscreen platform, with which varnel-form and varnel-deck draw without a display,
# comes with the Qt Gui library they link. (libpq5 for the results center, ZXing for the
# sheet's codes, OpenCV and libtiff for the scanned pages are linked.)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME varnel)
set(CPACK_DEBIAN_MAIN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-translations-l10n, fonts-comic-neue, fonts-liberation2 | fonts-liberation, fonts-dejavu-core")
set(CPACK_COMPONENT_MAIN_DESCRIPTION
    "optical mark reader program: answer sheets to fixed-width data files\nThe operator's window for Sekonic (serial, USB) and Nanhao (USB) readers, with\nthe form designer dizgen and the batch runner varnel-batch; the\nform inspector varnel-form (reads a form definition, checks it against what\nthe readers can take and prints it), the report writer varnel-report, the\nresults center varnel-center and the sample forms.")
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME varnel-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "varnel (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_DEMO_DESCRIPTION
    "simulated readers and demo batch for the Varnel mark reader program\nSimulated Sekonic USB, Sekonic serial and Nanhao readers with a demo program\nfolder, the deck generator varnel-deck, the simulated serial reader\nvarnel-sim-serial and the launcher varnel-demo, which reads a demo batch in\n~/varnel-demo and opens its report.")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package test looks for the hardening only in a hardened tree (not the sanitizers').
if(TARGET sim_package_test)
  target_compile_definitions(sim_package_test PRIVATE VARNEL_HARDENED=$<BOOL:${VARNEL_HARDENED}>)
endif()
# The demo's test reads the settings the demo folder holds.
if(TARGET sim_demo_test)
  target_link_libraries(sim_demo_test PRIVATE varnel_settings)
endif()
