# Installation and the Debian package. Included after every room, so the guards see which
# programs exist; whatever has not been built yet is simply left out.
include(GNUInstallDirs)

set(VARNEL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/varnel)

foreach(program varnel varnel-batch varnel-center varnel-form varnel-deck varnel-sim-serial
        varnel-report)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/varnel-demo DESTINATION ${CMAKE_INSTALL_BINDIR})

file(GLOB VARNEL_FORMS ${PROJECT_SOURCE_DIR}/samples/*.fmt)
install(FILES ${VARNEL_FORMS} DESTINATION ${VARNEL_SHARE_DIR}/forms)
install(FILES ${PROJECT_SOURCE_DIR}/tools/varnel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The demo program folder, laid out by the same script as README's first command. The
# simulated reader libraries live only here, never beside the programs, so that they cannot
# stand in for a real reader's libraries by accident.
if(TARGET varnel-deck)
  set(VARNEL_DEMO_FOLDER ${PROJECT_BINARY_DIR}/demo-folder)
  file(GLOB VARNEL_ANSWERS ${PROJECT_SOURCE_DIR}/samples/answers/*.txt
       ${PROJECT_SOURCE_DIR}/samples/keys/*.txt)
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
  install(DIRECTORY ${VARNEL_DEMO_FOLDER}/ DESTINATION ${VARNEL_SHARE_DIR}/demo
          USE_SOURCE_PERMISSIONS)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_VENDOR "Varnel")
set(CPACK_PACKAGE_CONTACT "Varnel <varnel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Optical mark reader program: answer sheets to fixed-width data files")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# libpq5: the results center (varnel-center, and the stations that send to one).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6, libqt6gui6, libqt6widgets6, libqt6sql6, libqt6sql6-sqlite, libqt6serialport6, libpq5")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The demo's test reads the settings the demo folder holds.
if(TARGET sim_demo_test)
  target_link_libraries(sim_demo_test PRIVATE varnel_settings)
endif()
