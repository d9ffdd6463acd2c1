# What pelu-id.exe carries and loads, read back from the file:
#   cmake -DPROGRAM=FILE -DVERSION=X.Y -DMINGW=COMPILER -P windows_program.cmake
# its manifest (Windows 10 and 11, long paths, as the caller) and version resource, and
# its imports: KERNEL32, msvcrt and ADVAPI32 (file security) alone. user32 would cost it
# the logoff and shutdown events, which Windows sends only to console programs that do not
# load it.
if(NOT MINGW)
  message(STATUS "${PROGRAM} is not built: it needs mingw-w64 (the windows preset)")
  return()
endif()
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "${PROGRAM} is missing, though mingw-w64 is there to build it")
endif()
find_program(WINDRES NAMES x86_64-w64-mingw32-windres REQUIRED)
find_program(OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
execute_process(COMMAND ${WINDRES} -i ${PROGRAM} -O rc OUTPUT_VARIABLE resources
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "windres could not read the resources of ${PROGRAM}")
endif()
set(expected
    "1 24 /\\* RT_MANIFEST \\*/"
    "supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\""
    "<longPathAware xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">true</longPathAware>"
    "requestedExecutionLevel level=\"\"asInvoker\"\""
    "1 VERSIONINFO"
    "VALUE \"FileVersion\", \"${VERSION}\""
    "VALUE \"ProductVersion\", \"${VERSION}\""
    "VALUE \"OriginalFilename\", \"pelu-id.exe\"")
foreach(pattern IN LISTS expected)
  if(NOT resources MATCHES "${pattern}")
    message(FATAL_ERROR "${PROGRAM}'s resources lack ${pattern}:\n${resources}")
  endif()
endforeach()
if(resources MATCHES "<activeCodePage")
  message(FATAL_ERROR "msvcrt takes no UTF-8 ANSI code page: no activeCodePage")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
string(REGEX MATCHALL "DLL Name: [^\n]*" imports "${headers}")
list(SORT imports)
if(failed OR NOT imports STREQUAL "DLL Name: ADVAPI32.dll;DLL Name: KERNEL32.dll;DLL Name: msvcrt.dll")
  message(FATAL_ERROR "${PROGRAM} imports other DLLs than ADVAPI32, KERNEL32 and msvcrt: ${imports}")
endif()
message(STATUS "${PROGRAM}: its manifest, version ${VERSION}, ${imports}")
