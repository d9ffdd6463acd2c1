# Runs xgettext over the program's sources: the one place that says what is a message.
#   cmake -DSOURCE_DIR=DIR -DOUTPUT=FILE [-DCHECK=ON] -P cmake/pot.cmake
# A message is the format of messages::Report, a text given to messages::Translated or
# marked by Translatable, and a usage error's text (Misuse). With CHECK, the output must
# hold the messages of po/pelu-id.pot and no others, and po/de.po must translate them all.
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
  # The same messages both ways, whatever line breaks this xgettext chose.
  find_program(MSGCMP msgcmp REQUIRED)
  foreach(pair "${OUTPUT};po/pelu-id.pot" "po/pelu-id.pot;${OUTPUT}")
    list(GET pair 0 holder)
    list(GET pair 1 wanted)
    execute_process(COMMAND ${MSGCMP} --use-untranslated ${holder} ${wanted}
                    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "po/pelu-id.pot is not the sources' messages: run "
                          "cmake --build --preset test --target pelu_pot")
    endif()
  endforeach()
  execute_process(COMMAND ${MSGCMP} po/de.po po/pelu-id.pot WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE untranslated)
  if(NOT untranslated EQUAL 0)
    message(FATAL_ERROR "po/de.po lacks messages of po/pelu-id.pot: run msgmerge --update "
                        "po/de.po po/pelu-id.pot and translate the new ones")
  endif()
endif()
