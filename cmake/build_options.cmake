# Compile and link settings as interface libraries, so that each target takes exactly the
# ones it needs and a second build of the same sources (for valgrind, for the fuzzer) can
# leave out the others.

add_library(pelu_warnings INTERFACE)
target_compile_options(pelu_warnings INTERFACE -Wall -Wextra -Wpedantic)

# Empty unless PELU_SANITIZE: linked PUBLIC by the libraries, so that every program built
# from them is linked with the runtime too.
add_library(pelu_sanitizers INTERFACE)
if(PELU_SANITIZE)
  set(PELU_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  target_compile_options(pelu_sanitizers INTERFACE ${PELU_SANITIZER_FLAGS} -fno-omit-frame-pointer)
  target_link_options(pelu_sanitizers INTERFACE ${PELU_SANITIZER_FLAGS})
endif()

# The program's own code uses no RTTI and no thread-safe statics, so that pelu-id needs
# nothing of libstdc++ and the loader need not map it. Exceptions stay: the tests throw
# through these frames.
add_library(pelu_program_options INTERFACE)
target_compile_options(pelu_program_options INTERFACE -fno-rtti -fno-threadsafe-statics)
# clang names the personality routine in its address-significance table even where no
# landing pad is left, and that undefined symbol alone keeps libstdc++ linked. Only lld's
# identical code folding reads the table.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(pelu_program_options INTERFACE -fno-addrsig)
endif()
add_library(pelu_program_link INTERFACE)
if(WIN32)
  # One file with nothing beside it: the C++ runtime and libgcc linked in, no debug
  # sections, and the system's address space layout randomisation and DEP.
  target_link_options(pelu_program_link INTERFACE
    -static -static-libgcc -static-libstdc++ -s -Wl,--dynamicbase -Wl,--nxcompat
    -Wl,--high-entropy-va)
else()
  # Debian's hardening for what is shipped; fortified calls need the optimiser.
  set(PELU_FORTIFY_FLAGS -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  target_compile_options(pelu_program_options INTERFACE
    -fstack-protector-strong
    "$<$<NOT:$<CONFIG:Debug>>:${PELU_FORTIFY_FLAGS}>")
  # For the executables: only the libraries really used, and read-only relocations.
  target_link_options(pelu_program_link INTERFACE -Wl,--as-needed -Wl,-z,relro -Wl,-z,now)
endif()

# No exception passes through the backend (the tests throw only through the console), and
# without landing pads its code needs nothing of the C++ runtime.
add_library(pelu_backend_options INTERFACE)
target_compile_options(pelu_backend_options INTERFACE -fno-exceptions)
