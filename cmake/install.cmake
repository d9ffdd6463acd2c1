# What `cmake --install` puts in place; tools/build-package.sh makes the Debian package of
# it.

install(TARGETS pelu-id RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' version notes are never loaded; without them the package holds only what
# runs. The integrity check covers only loaded bytes, so it still passes.
find_program(PELU_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy REQUIRED)
install(CODE "execute_process(COMMAND ${PELU_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pelu-id\"
                COMMAND_ERROR_IS_FATAL ANY)")

# Debian wants the manual page, the changelog and NEWS compressed, without a time stamp.
find_program(PELU_GZIP gzip REQUIRED)
set(PELU_DOC_BUILD_DIR "${CMAKE_CURRENT_BINARY_DIR}/doc")
configure_file(packaging/changelog "${PELU_DOC_BUILD_DIR}/changelog.in" @ONLY)
set(PELU_COMPRESSED_DOCS "${PELU_DOC_BUILD_DIR}/pelu-id.1.gz" "${PELU_DOC_BUILD_DIR}/changelog.gz"
                         "${PELU_DOC_BUILD_DIR}/NEWS.gz")
add_custom_command(
  OUTPUT ${PELU_COMPRESSED_DOCS}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/man/pelu-id.1
          ${PELU_DOC_BUILD_DIR}/pelu-id.1
  COMMAND ${CMAKE_COMMAND} -E copy ${PELU_DOC_BUILD_DIR}/changelog.in ${PELU_DOC_BUILD_DIR}/changelog
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/NEWS ${PELU_DOC_BUILD_DIR}/NEWS
  COMMAND ${PELU_GZIP} -9nf ${PELU_DOC_BUILD_DIR}/pelu-id.1 ${PELU_DOC_BUILD_DIR}/changelog
          ${PELU_DOC_BUILD_DIR}/NEWS
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/pelu-id.1 ${PELU_DOC_BUILD_DIR}/changelog.in
          ${CMAKE_CURRENT_SOURCE_DIR}/NEWS
  COMMENT "Compressing the manual page, the changelog and NEWS"
  VERBATIM)
add_custom_target(pelu_docs ALL DEPENDS ${PELU_COMPRESSED_DOCS})

install(FILES "${PELU_DOC_BUILD_DIR}/pelu-id.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright "${PELU_DOC_BUILD_DIR}/changelog.gz"
              "${PELU_DOC_BUILD_DIR}/NEWS.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where bash-completion loads a command's completion from when it is first completed.
install(FILES packaging/pelu-id.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pelu-id)
