# Writes the commit the build is made from (`git describe`) into a header,
# touching it only when the commit changed, so that a new commit rebuilds
# only what prints it.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P build_commit.cmake
include(${CMAKE_CURRENT_LIST_DIR}/describe.cmake)
quarrytone_describe(commit "${SOURCE_DIR}")
quarrytone_write_if_changed("${OUTPUT}"
  "// Made by cmake/build_commit.cmake.\n#define QUARRYTONE_COMMIT \"${commit}\"\n")
