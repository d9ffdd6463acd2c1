# What `cmake --install` puts in place, and the Debian package `cpack -G DEB` makes of it.

install(TARGETS pelu-id RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian wants the manual page and the changelog compressed, without a time stamp.
find_program(PELU_GZIP gzip REQUIRED)
set(PELU_DOC_BUILD_DIR "${CMAKE_CURRENT_BINARY_DIR}/doc")
configure_file(packaging/changelog "${PELU_DOC_BUILD_DIR}/changelog.in" @ONLY)
set(PELU_COMPRESSED_DOCS "${PELU_DOC_BUILD_DIR}/pelu-id.1.gz" "${PELU_DOC_BUILD_DIR}/changelog.gz")
add_custom_command(
  OUTPUT ${PELU_COMPRESSED_DOCS}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/man/pelu-id.1
          ${PELU_DOC_BUILD_DIR}/pelu-id.1
  COMMAND ${CMAKE_COMMAND} -E copy ${PELU_DOC_BUILD_DIR}/changelog.in ${PELU_DOC_BUILD_DIR}/changelog
  COMMAND ${PELU_GZIP} -9nf ${PELU_DOC_BUILD_DIR}/pelu-id.1 ${PELU_DOC_BUILD_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/pelu-id.1 ${PELU_DOC_BUILD_DIR}/changelog.in
  COMMENT "Compressing the manual page and the changelog"
  VERBATIM)
add_custom_target(pelu_docs ALL DEPENDS ${PELU_COMPRESSED_DOCS})

install(FILES "${PELU_DOC_BUILD_DIR}/pelu-id.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright "${PELU_DOC_BUILD_DIR}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "pelu-id developers <pelu-id@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description; CPack puts the summary before it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A full-screen terminal form in which the user types the four lines printed on
the sheet that came with the licence number; pelu-id stores them as pelu.ID in
the current directory. Installers without a person at the terminal give the
four lines in a file instead (pelu-id --from FILE).")
include(CPack)
