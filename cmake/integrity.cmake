# The integrity stamp: after each link the stamp tool writes the digest of the program's
# loaded image into it, and the program checks that digest against its own file at start.
add_executable(pelu-stamp-integrity tools/stamp_integrity.cpp)
target_link_libraries(pelu-stamp-integrity PRIVATE pelu_core pelu_warnings)

function(pelu_stamp_integrity target)
  add_dependencies(${target} pelu-stamp-integrity)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND pelu-stamp-integrity $<TARGET_FILE:${target}>
    COMMENT "Stamping the integrity digest into ${target}"
    VERBATIM)
  # Installing must copy the file as it is: a rewritten RPATH would break the stamp.
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
endfunction()
