# Runs xgettext over the program's sources: the one place that says what is a message.
#   cmake -DSOURCE_DIR=DIR -DOUTPUT=FILE [-DCHECK=ON] -P cmake/pot.cmake
# A message is the format of messages::Report, a text given to messages::Translated or
# marked by Translatable, and a usage error's text (Misuse). With CHECK, the output is
# compared with po/pelu-id.pot, and po/de.po must translate every message of it.
find_program(XGETTEXT xgettext REQUIRED)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
list(SORT sources)
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=Report:1
          --flag=Report:1:c-format --keyword=Translated --keyword=Translatable --keyword=Misuse:2
          --omit-header --sort-by-file --add-location=file --add-comments=TRANSLATORS:
          -o ${OUTPUT} ${sources}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  COMMAND_ERROR_IS_FATAL ANY)
if(CHECK)
  file(READ "${OUTPUT}" fresh)
  file(READ "${SOURCE_DIR}/po/pelu-id.pot" stored)
  if(NOT fresh STREQUAL stored)
    message(FATAL_ERROR "po/pelu-id.pot is not the sources' messages: run "
                        "cmake --build --preset test --target pelu_pot")
  endif()
  find_program(MSGCMP msgcmp REQUIRED)
  execute_process(COMMAND ${MSGCMP} po/de.po po/pelu-id.pot WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE untranslated)
  if(NOT untranslated EQUAL 0)
    message(FATAL_ERROR "po/de.po lacks messages of po/pelu-id.pot: run msgmerge --update "
                        "po/de.po po/pelu-id.pot and translate the new ones")
  endif()
endif()
