# The programs that the tests run as they ship, the release build and the Windows cross
# build, are built by their own presets with every build of the tests: one CMake tree has
# one toolchain, and a test build that did not build them would run stale copies.
include(ExternalProject)

# GNU make shares its job slots only with a command it sees as a recursive make, by the
# word $(MAKE) in it: marked so, the preset's build runs within the outer build's -j.
if(CMAKE_GENERATOR MATCHES "Make")
  set(PELU_SHARE_JOB_SLOTS ${CMAKE_COMMAND} -E env "PELU_OUTER_MAKE=$(MAKE)")
endif()

# Builds a preset into the folder the preset names. Its configure runs every time too, so
# that a deleted or changed folder is set up again.
function(pelu_add_preset_build preset)
  set(in_sources ${PELU_SHARE_JOB_SLOTS} ${CMAKE_COMMAND} -E chdir ${PROJECT_SOURCE_DIR})
  ExternalProject_Add(pelu_${preset}_preset
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_SOURCE_DIR}/build-${preset}
    CONFIGURE_COMMAND ""
    BUILD_COMMAND ${in_sources} ${CMAKE_COMMAND} --preset ${preset} --log-level=WARNING
          COMMAND ${in_sources} ${CMAKE_COMMAND} --build --preset ${preset}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endfunction()

pelu_add_preset_build(release)
# mingw-w64 is a tool that may be absent: the Windows tests then skip, saying so.
find_program(PELU_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(PELU_MINGW_CXX)
  pelu_add_preset_build(windows)
endif()

# The sources of the programs that those builds make, one a line: the tests that run a
# program check that it is not older than these.
function(pelu_source_list name)
  string(JOIN "\n" listed ${ARGN})
  set(list "${PROJECT_BINARY_DIR}/sources/${name}.txt")
  file(WRITE "${list}" "${listed}\n")
  string(TOUPPER "PELU_${name}_SOURCES" variable)
  set(${variable} "${list}" PARENT_SCOPE)
endfunction()
pelu_source_list(release ${PELU_LINUX_PROGRAM_SOURCES})
pelu_source_list(windows ${PELU_WINDOWS_PROGRAM_SOURCES})
pelu_source_list(windows_control_event ${PROJECT_SOURCE_DIR}/tests/e2e/wine/control_event.c)
pelu_source_list(windows_file_holder ${PROJECT_SOURCE_DIR}/tests/e2e/wine/file_holder.c)
pelu_source_list(windows_floor ${PROJECT_SOURCE_DIR}/bench/console_floor.c)
