# Install rules: the programs in bin/, the game's data in share/tambrel/, and what a Linux
# desktop needs to list the game (desktop entry, hicolor icons, AppStream metainfo, manual pages).
#
# The programs find their data at ../share/tambrel beside themselves, so these two folders stay
# fixed below the prefix whatever GNUInstallDirs would choose.
set(TAMBREL_INSTALL_BIN bin)
set(TAMBREL_INSTALL_DATA share/tambrel)

foreach(program tambrel tambrel-tool tambrel-tool-app tambrel-services)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${TAMBREL_INSTALL_BIN})
  endif()
endforeach()

# The whole assets folder: catalogues, songs, languages, pictures, sounds, and the fixture that the
# installed tambrel-services serves (the shipped settings point the game at it on loopback).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION ${TAMBREL_INSTALL_DATA})
install(FILES ${CMAKE_SOURCE_DIR}/config/tambrel.json DESTINATION ${TAMBREL_INSTALL_DATA}/config)

set(TAMBREL_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${TAMBREL_PACKAGING}/com.tambrel.Tambrel.desktop DESTINATION share/applications)
install(FILES ${TAMBREL_PACKAGING}/com.tambrel.Tambrel.metainfo.xml DESTINATION share/metainfo)
# Made by tools/icons/make_icons.py from the game's own cover art.
file(GLOB icon_sizes RELATIVE ${TAMBREL_PACKAGING}/icons ${TAMBREL_PACKAGING}/icons/*)
foreach(size ${icon_sizes})
  install(FILES ${TAMBREL_PACKAGING}/icons/${size}/tambrel.png DESTINATION share/icons/hicolor/${size}/apps)
endforeach()
# The manual pages carry the version of this build.
foreach(page tambrel.6 tambrel-tool.1 tambrel-services.1)
  configure_file(${TAMBREL_PACKAGING}/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/man/tambrel.6 DESTINATION share/man/man6)
install(FILES ${CMAKE_BINARY_DIR}/man/tambrel-tool.1 ${CMAKE_BINARY_DIR}/man/tambrel-services.1
        DESTINATION share/man/man1)
