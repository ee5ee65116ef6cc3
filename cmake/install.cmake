# cmake --install: the program, its desktop entry, icons, AppStream metadata, manual page, the demo
# cartridge and the package's copyright file, in the usual places under the prefix.
include(GNUInstallDirs)

# LUMBRA_PACKAGE: lay the files out as a Debian package wants them (compressed manual page, changelog);
# scripts/package turns it on.
option(LUMBRA_PACKAGE "Install for the Debian package (compressed manual page, changelog)" OFF)

set(LUMBRA_APP_ID net.lumbra32.lumbra32)
set(LUMBRA_DATA ${PROJECT_SOURCE_DIR}/data)

install(TARGETS lumbra32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(LUMBRA_GUI)
  install(FILES ${LUMBRA_DATA}/lumbra32.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${LUMBRA_DATA}/${LUMBRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${LUMBRA_DATA}/icons/lumbra32.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${LUMBRA_DATA}/icons/lumbra32-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME lumbra32.png)
  endforeach()
endif()

if(LUMBRA_DEMO)
  install(FILES ${CMAKE_BINARY_DIR}/demo/demo.nes DESTINATION ${CMAKE_INSTALL_DATADIR}/lumbra32)
endif()

install(FILES ${LUMBRA_DATA}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(LUMBRA_PACKAGE)
  # Debian wants manual pages and changelogs compressed with gzip -9n (no name or time stamp inside).
  find_program(LUMBRA_GZIP gzip REQUIRED)
  set(LUMBRA_PACKED ${CMAKE_BINARY_DIR}/packed)
  add_custom_command(
    OUTPUT ${LUMBRA_PACKED}/lumbra32.6.gz ${LUMBRA_PACKED}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMBRA_PACKED}
    COMMAND sh -c "${LUMBRA_GZIP} -9nc \"$1\" > \"$2\"" sh ${LUMBRA_DATA}/lumbra32.6 ${LUMBRA_PACKED}/lumbra32.6.gz
    COMMAND sh -c "${LUMBRA_GZIP} -9nc \"$1\" > \"$2\"" sh ${LUMBRA_DATA}/changelog ${LUMBRA_PACKED}/changelog.gz
    DEPENDS ${LUMBRA_DATA}/lumbra32.6 ${LUMBRA_DATA}/changelog
    COMMENT "Compressing the manual page and the changelog"
    VERBATIM)
  add_custom_target(lumbra_packed ALL DEPENDS ${LUMBRA_PACKED}/lumbra32.6.gz ${LUMBRA_PACKED}/changelog.gz)
  install(FILES ${LUMBRA_PACKED}/lumbra32.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${LUMBRA_PACKED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  include(${PROJECT_SOURCE_DIR}/cmake/package.cmake)
else()
  install(FILES ${LUMBRA_DATA}/lumbra32.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
