# The project's version and the commit the build is made from: the target
# quarrytone-build-commit keeps generated/build_commit.h up to date on every
# build, and the library quarrytone_build_commit gives its folder to whatever
# prints them.
set(QUARRYTONE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(QUARRYTONE_BUILD_COMMIT_HEADER ${QUARRYTONE_GENERATED_DIR}/build_commit.h)
add_custom_target(quarrytone-build-commit
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DOUTPUT=${QUARRYTONE_BUILD_COMMIT_HEADER} -P ${CMAKE_SOURCE_DIR}/cmake/build_commit.cmake
  BYPRODUCTS ${QUARRYTONE_BUILD_COMMIT_HEADER}
  COMMENT "The commit of this build"
  VERBATIM)
add_library(quarrytone_build_commit INTERFACE)
target_include_directories(quarrytone_build_commit INTERFACE ${QUARRYTONE_GENERATED_DIR})
add_dependencies(quarrytone_build_commit quarrytone-build-commit)
