# The program's two libraries, made by one function so that every copy of them is
# compiled with the same flags: the shipped binary and the tests take the plain names,
# a copy with its own extra settings (the one valgrind runs) a suffix.
#
#   pelu_core:     everything but the terminal backend and main: what the tests drive
#   pelu_terminal: the platform's console backend: on Linux the terminfo backend, the only
#                  code that knows terminfo and the tty
#
# extras: an interface library linked PUBLIC by both, so that every program built from
# them takes it too (the sanitizers, say).
function(pelu_add_program_libraries suffix extras)
  add_library(pelu_core${suffix} STATIC
              ${PELU_CONSOLE_SOURCES} ${PELU_TOOLKIT_SOURCES} ${PELU_APP_SOURCES})
  target_include_directories(pelu_core${suffix}
                             PUBLIC ${PROJECT_SOURCE_DIR}/src ${PELU_GENERATED_INCLUDE_DIR})
  target_link_libraries(pelu_core${suffix}
    PUBLIC ${extras}
    PRIVATE pelu_warnings pelu_program_options pelu_xxhash)
  add_dependencies(pelu_core${suffix} pelu_catalog)

  add_library(pelu_terminal${suffix} STATIC ${PELU_TERMINAL_SOURCES})
  target_link_libraries(pelu_terminal${suffix}
    PUBLIC pelu_core${suffix}
    PRIVATE pelu_warnings pelu_program_options pelu_backend_options)
  if(WIN32)
    target_link_libraries(pelu_terminal${suffix} PUBLIC pelu_win32_mapping)
  else()
    target_link_libraries(pelu_terminal${suffix} PUBLIC PkgConfig::TINFO)
  endif()
endfunction()
