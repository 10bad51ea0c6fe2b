# Writes the commit the build is made from (`git describe`) into a header,
# touching it only when the commit changed, so that a new commit rebuilds
# only what prints it.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P build_commit.cmake
execute_process(
  COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --tags
  OUTPUT_VARIABLE commit
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
  set(commit "unknown")  # a copy of the sources without their history
endif()
set(text "// Made by cmake/build_commit.cmake.\n#define QUARRYTONE_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
