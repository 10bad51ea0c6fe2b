# Configures and builds QUARRYTN.EXE in a folder of its own, so that the tests
# of the emulated PC's build also fail when the system stops building for DOS
# (a standard container, a float, a segment that overflows).
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}
                        --toolchain ${SOURCE}/cmake/dos-toolchain.cmake
                        -DCMAKE_BUILD_TYPE=MinSizeRel
                RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the DOS build does not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j 4 RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "QUARRYTN.EXE does not build from the system's sources")
endif()
