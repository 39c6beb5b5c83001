# The Debian package of the program: `scripts/package` runs cpack on a release build.
# Only the window program is installed; the simulator, tests and benchmarks stay out.
include(GNUInstallDirs)

set(VESTA_PACKAGE_NAME vesta-update)
set(VESTA_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${VESTA_PACKAGE_NAME})
set(VESTA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VESTA_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package-stage)

install(TARGETS vesta_update RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VESTA_PACKAGING_DIR}/vesta_update.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VESTA_PACKAGING_DIR}/vesta_update.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VESTA_PACKAGING_DIR}/copyright DESTINATION ${VESTA_PACKAGE_DOC_DIR})

# Debian wants the manual page and the changelog compressed, without time stamps.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
    OUTPUT ${VESTA_PACKAGE_STAGE}/vesta_update.1.gz ${VESTA_PACKAGE_STAGE}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VESTA_PACKAGE_STAGE}
    COMMAND ${GZIP_PROGRAM} -9nc ${VESTA_PACKAGING_DIR}/vesta_update.1 > ${VESTA_PACKAGE_STAGE}/vesta_update.1.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${VESTA_PACKAGING_DIR}/changelog > ${VESTA_PACKAGE_STAGE}/changelog.gz
    DEPENDS ${VESTA_PACKAGING_DIR}/vesta_update.1 ${VESTA_PACKAGING_DIR}/changelog)
add_custom_target(vesta_package_files ALL
                  DEPENDS ${VESTA_PACKAGE_STAGE}/vesta_update.1.gz ${VESTA_PACKAGE_STAGE}/changelog.gz)
install(FILES ${VESTA_PACKAGE_STAGE}/vesta_update.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VESTA_PACKAGE_STAGE}/changelog.gz DESTINATION ${VESTA_PACKAGE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VESTA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VestaUpdate developers")
set(CPACK_PACKAGE_CONTACT "VestaUpdate developers <dev@vestaupdate.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for Vestaline intruder-alarm installations")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Brings the control panel (models 701-704), the devices on its bus, the voice\n\
board, modems and the network boards up to the releases the program carries,\n\
over a serial port, the panel's network board (TCP) and FTP.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Runtime dependencies come from the Debian packages of the libraries the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
