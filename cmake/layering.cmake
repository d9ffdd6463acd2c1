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
