# The integrity stamp: after each link the stamp tool writes the digest of the program's
# loaded image into it, and the program checks that digest against its own file at start.
if(CMAKE_CROSSCOMPILING)
  # The tool runs where the build runs: built for this host by its own compiler, with both
  # readers; it takes the one that the file's first bytes name.
  find_program(PELU_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(PELU_STAMP_TOOL "${CMAKE_CURRENT_BINARY_DIR}/host/pelu-stamp-integrity")
  set(PELU_STAMP_TOOL_SOURCES
    tools/stamp_integrity.cpp src/app/integrity/integrity.cpp src/app/integrity/elf_image.cpp
    src/app/integrity/pe_image.cpp src/app/id_file/file_calls.cpp src/app/posix/system_calls.cpp
    src/app/posix/file_acl.cpp)
  list(TRANSFORM PELU_STAMP_TOOL_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  add_custom_command(
    OUTPUT "${PELU_STAMP_TOOL}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/host"
    COMMAND ${PELU_HOST_CXX} -std=c++20 -O2 -I${CMAKE_CURRENT_SOURCE_DIR}/src
            -I${PELU_GENERATED_INCLUDE_DIR} -isystem ${PELU_XXHASH_INCLUDE_DIR}
            ${PELU_STAMP_TOOL_SOURCES} -o "${PELU_STAMP_TOOL}"
    DEPENDS ${PELU_STAMP_TOOL_SOURCES}
    COMMENT "Building the stamp tool for this host"
    VERBATIM)
  add_custom_target(pelu-stamp-integrity DEPENDS "${PELU_STAMP_TOOL}")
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
