# Writes a compiled catalog (.mo) as the bytes of a C++ array, to be compiled into the
# program: the catalog then works alike in the build tree, the package and the .exe.
#   cmake -DCATALOG=de.mo -DOUTPUT=catalog_de.inc -P embed_catalog.cmake
file(READ "${CATALOG}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Written by cmake/embed_catalog.cmake from ${CATALOG_NAME}.\n${bytes}\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
