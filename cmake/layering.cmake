# The top of src/console/ is the console unit and the PC model it speaks; the backends
# sit in folders below it and are reached only through the Terminal interface. A file
# at the top that includes a backend breaks that, so the configure step stops on it.
file(GLOB PELU_CONSOLE_TOP_FILES "${CMAKE_CURRENT_SOURCE_DIR}/src/console/*.h"
                                 "${CMAKE_CURRENT_SOURCE_DIR}/src/console/*.cpp")
foreach(file IN LISTS PELU_CONSOLE_TOP_FILES)
  file(STRINGS "${file}" backend_includes REGEX "^#include \"console/[^\"/]+/")
  if(backend_includes)
    message(FATAL_ERROR "${file} includes a console backend: ${backend_includes}")
  endif()
endforeach()

# The rooms of src/app/, lowest first: a room includes only rooms below it, so none
# includes one that includes it back. posix/ and win32/ fill in the interfaces that the
# rooms declare and sit above them all; no room includes them. Each holds the same file
# names, one per job.
set(PELU_APP_ROOMS id_file reports integrity form modes plain run posix win32)
set(below "")
foreach(room IN LISTS PELU_APP_ROOMS)
  file(GLOB room_files "${CMAKE_CURRENT_SOURCE_DIR}/src/app/${room}/*.h"
                       "${CMAKE_CURRENT_SOURCE_DIR}/src/app/${room}/*.cpp")
  foreach(file IN LISTS room_files)
    file(STRINGS "${file}" room_includes REGEX "^#include \"app/[^\"/]+/")
    foreach(line IN LISTS room_includes)
      string(REGEX REPLACE "^#include \"app/([^\"/]+)/.*" "\\1" included "${line}")
      if(NOT included STREQUAL room AND NOT included IN_LIST below)
        message(FATAL_ERROR "${file} includes the room ${included}, which is not below ${room}")
      endif()
    endforeach()
  endforeach()
  list(APPEND below ${room})
endforeach()
foreach(platform posix win32)
  file(GLOB ${platform}_names RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/src/app/${platform}"
       "${CMAKE_CURRENT_SOURCE_DIR}/src/app/${platform}/*.cpp")
endforeach()
if(NOT posix_names STREQUAL win32_names)
  message(FATAL_ERROR "src/app/posix/ and src/app/win32/ differ: ${posix_names} / ${win32_names}")
endif()
