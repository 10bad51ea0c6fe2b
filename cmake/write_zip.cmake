# quarrytone_write_zip(ZIP FOLDER ARGS...): runs `zip -q -X ARGS...` in FOLDER
# into a side file beside ZIP and moves it into place once complete, so an
# archive already there is replaced whole or not at all.
function(quarrytone_write_zip zip folder)
  set(part "${zip}.part")
  file(REMOVE "${part}")
  execute_process(COMMAND zip -q -X "${part}" ${ARGN} WORKING_DIRECTORY "${folder}"
                  RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${part}")
    message(FATAL_ERROR "zip could not write ${zip}")
  endif()
  file(RENAME "${part}" "${zip}")
endfunction()
