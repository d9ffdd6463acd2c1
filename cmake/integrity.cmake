# The integrity stamp: after each link the stamp tool writes the digest of the program's
# loaded image into it, and the program checks that digest against its own file at start.
add_executable(pelu-stamp-integrity tools/stamp_integrity.cpp)
target_link_libraries(pelu-stamp-integrity PRIVATE pelu_core)

function(pelu_stamp_integrity target)
  add_dependencies(${target} pelu-stamp-integrity)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND pelu-stamp-integrity $<TARGET_FILE:${target}>
    COMMENT "Stamping the integrity digest into ${target}"
    VERBATIM)
endfunction()

if(TARGET pelu-id)
  pelu_stamp_integrity(pelu-id)
  # Installing must copy the file as it is: a rewritten RPATH would break the stamp.
  set_target_properties(pelu-id PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
endif()

# The check end to end: changed, built, installed and stripped copies of pelu-id.
if(PELU_TESTS AND TARGET pelu-id)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  enable_testing()
  add_executable(pelu_integrity_tests tests/integrity/program_file_test.cpp)
  target_link_libraries(pelu_integrity_tests PRIVATE pelu_core util GTest::gtest_main)
  target_compile_definitions(pelu_integrity_tests PRIVATE
    PELU_ID_BINARY="$<TARGET_FILE:pelu-id>"
    PELU_BUILD_DIR="${CMAKE_BINARY_DIR}"
    PELU_CMAKE_COMMAND="${CMAKE_COMMAND}"
    PELU_STRIP="${CMAKE_STRIP}")
  add_dependencies(pelu_integrity_tests pelu-id)
  gtest_discover_tests(pelu_integrity_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()
