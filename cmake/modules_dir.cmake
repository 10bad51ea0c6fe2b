# Real modules written by others, read in place and never copied here: the
# folder QUARRYTONE_MODULES_DIR names, else ../shared/modules beside the
# source tree; with neither, quarrytone_modules_dir is empty and the tests
# that need them are skipped and say why.
set(QUARRYTONE_MODULES_DIR "" CACHE PATH "Folder of real S3M modules for the tests")
set(quarrytone_modules_dir "${QUARRYTONE_MODULES_DIR}")
if(NOT quarrytone_modules_dir AND EXISTS ${CMAKE_SOURCE_DIR}/../shared/modules)
  get_filename_component(quarrytone_modules_dir ${CMAKE_SOURCE_DIR}/../shared/modules ABSOLUTE)
endif()
if(NOT quarrytone_modules_dir)
  message(STATUS "No real modules (../shared/modules or -DQUARRYTONE_MODULES_DIR): their tests skip")
endif()
