# What `cmake --install` puts in place, and what the Debian package (debian/rules) takes of
# it; the package's own documents (copyright, changelog, NEWS) are debhelper's to install.

install(TARGETS pelu-id RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' version notes are never loaded; without them the program holds only what
# runs. The integrity check covers only loaded bytes, so it still passes.
find_program(PELU_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy REQUIRED)
install(CODE "execute_process(COMMAND ${PELU_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pelu-id\"
                COMMAND_ERROR_IS_FATAL ANY)")

# The manual page compressed without a time stamp, as Debian wants it.
find_program(PELU_GZIP gzip REQUIRED)
set(PELU_DOC_BUILD_DIR "${CMAKE_CURRENT_BINARY_DIR}/doc")
add_custom_command(
  OUTPUT "${PELU_DOC_BUILD_DIR}/pelu-id.1.gz"
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/man/pelu-id.1
          ${PELU_DOC_BUILD_DIR}/pelu-id.1
  COMMAND ${PELU_GZIP} -9nf ${PELU_DOC_BUILD_DIR}/pelu-id.1
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/pelu-id.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(pelu_docs ALL DEPENDS "${PELU_DOC_BUILD_DIR}/pelu-id.1.gz")

install(FILES "${PELU_DOC_BUILD_DIR}/pelu-id.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where bash-completion loads a command's completion from when it is first completed.
install(FILES packaging/pelu-id.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pelu-id)
