# quarrytone_describe(VAR SOURCE_DIR): the commit of the sources as
# `git describe` names it (with -dirty for changes not committed), or
# "unknown" for a copy without its history.
function(quarrytone_describe var source_dir)
  execute_process(
    COMMAND git -C "${source_dir}" describe --always --dirty --tags
    OUTPUT_VARIABLE commit
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE failed)
  if(failed OR commit STREQUAL "")
    set(commit "unknown")
  endif()
  set(${var} "${commit}" PARENT_SCOPE)
endfunction()

# quarrytone_write_if_changed(PATH TEXT): writes TEXT unless PATH holds it
# already, so that what depends on PATH is not rebuilt for nothing.
function(quarrytone_write_if_changed path text)
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${path}" "${text}")
  endif()
endfunction()
