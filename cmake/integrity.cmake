# The integrity stamp: after each link the stamp tool writes the digest of the program's
# loaded image into it, and the program checks that digest against its own file at start.
if(CMAKE_CROSSCOMPILING)
  # The tool runs where the build runs: this same tree configured for the host, of which
  # only the tool is built, from the libraries that make it there.
  include(ExternalProject)
  set(PELU_HOST_DIR "${CMAKE_CURRENT_BINARY_DIR}/host")
  set(PELU_STAMP_TOOL "${PELU_HOST_DIR}/pelu-stamp-integrity")
  if(CMAKE_GENERATOR MATCHES "Make")
    set(PELU_HOST_BUILD $(MAKE) pelu-stamp-integrity)
  else()
    set(PELU_HOST_BUILD ${CMAKE_COMMAND} --build <BINARY_DIR> --target pelu-stamp-integrity)
  endif()
  ExternalProject_Add(pelu-stamp-integrity
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}
    BINARY_DIR ${PELU_HOST_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DPELU_TESTS=OFF
    BUILD_COMMAND ${PELU_HOST_BUILD}
    BUILD_BYPRODUCTS ${PELU_STAMP_TOOL}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
else()
  add_executable(pelu-stamp-integrity tools/stamp_integrity.cpp)
  target_link_libraries(pelu-stamp-integrity PRIVATE pelu_core pelu_warnings)
  set(PELU_STAMP_TOOL $<TARGET_FILE:pelu-stamp-integrity>)
endif()

function(pelu_stamp_integrity target)
  add_dependencies(${target} pelu-stamp-integrity)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${PELU_STAMP_TOOL} $<TARGET_FILE:${target}>
    COMMENT "Stamping the integrity digest into ${target}"
    VERBATIM)
  # Installing must copy the file as it is: a rewritten RPATH would break the stamp.
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
endfunction()
