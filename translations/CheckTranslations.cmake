# cmake -DLUPDATE=... -DSOURCE_DIR=... -DWORK_DIR=... -DLANGUAGES=... -DFOLDERS=... -DOPTIONS=... -P CheckTranslations.cmake
#
# Fails when a .ts file is not what lupdate makes of the sources (a text
# added, changed or gone since it was last brought up to date) or holds an
# unfinished translation.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(copies)
foreach(language ${LANGUAGES})
  file(COPY ${SOURCE_DIR}/translations/corvane_${language}.ts DESTINATION ${WORK_DIR})
  list(APPEND copies ${WORK_DIR}/corvane_${language}.ts)
endforeach()
set(sources)
foreach(folder ${FOLDERS})
  list(APPEND sources ${SOURCE_DIR}/${folder})
endforeach()
execute_process(COMMAND ${LUPDATE} ${OPTIONS} ${sources} -ts ${copies}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${errors}")
endif()
foreach(language ${LANGUAGES})
  file(READ ${SOURCE_DIR}/translations/corvane_${language}.ts original)
  file(READ ${WORK_DIR}/corvane_${language}.ts updated)
  if(NOT original STREQUAL updated)
    message(FATAL_ERROR "translations/corvane_${language}.ts is not current with the sources: "
                        "run `cmake --build build --target translations_update` and translate what it marks unfinished")
  endif()
  string(FIND "${original}" "type=\"unfinished\"" unfinished)
  if(NOT unfinished EQUAL -1)
    message(FATAL_ERROR "translations/corvane_${language}.ts has unfinished translations")
  endif()
endforeach()
