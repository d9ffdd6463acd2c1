# The program's own messages are English in the code; po/de.po holds their German. At build
# time msgfmt checks it (--check: formats, header) and compiles it, and the compiled
# catalog goes into the program as an array (src/app/reports/catalog.cpp). The target
# pelu_pot refreshes po/pelu-id.pot from the sources (cmake/pot.cmake, which the test
# message_catalog_current runs too).
find_program(PELU_MSGFMT msgfmt REQUIRED)
set(PELU_CATALOG_SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/po/de.po")
set(PELU_CATALOG_MO "${CMAKE_CURRENT_BINARY_DIR}/po/de.mo")
set(PELU_CATALOG_INCLUDE "${PELU_GENERATED_INCLUDE_DIR}/app/catalog_de.inc")
add_custom_command(
  OUTPUT ${PELU_CATALOG_INCLUDE}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/po"
  COMMAND ${PELU_MSGFMT} --check --endianness=little --no-hash -o ${PELU_CATALOG_MO}
          ${PELU_CATALOG_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DCATALOG=${PELU_CATALOG_MO} -DCATALOG_NAME=po/de.po
          -DOUTPUT=${PELU_CATALOG_INCLUDE} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_catalog.cmake
  DEPENDS ${PELU_CATALOG_SOURCE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_catalog.cmake
  COMMENT "Checking and compiling the German catalog"
  VERBATIM)
add_custom_target(pelu_catalog DEPENDS ${PELU_CATALOG_INCLUDE})

add_custom_target(pelu_pot
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
          -DOUTPUT=${CMAKE_CURRENT_SOURCE_DIR}/po/pelu-id.pot -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/pot.cmake
  COMMENT "Refreshing po/pelu-id.pot from the sources"
  VERBATIM)
