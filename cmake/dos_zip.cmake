# Makes QUARRYTN.ZIP (see dos_release.cmake); the zip is written beside its
# name and moved into place once complete.
#   cmake -DSOURCE_DIR= -DVERSION= -DEXE= -DMODULE= -DPICTURES= -DSTAGE= -DZIP=
#         -P dos_zip.cmake
include(${CMAKE_CURRENT_LIST_DIR}/describe.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/write_zip.cmake)
foreach(input EXE MODULE PICTURES)
  if(NOT EXISTS "${${input}}")
    message(FATAL_ERROR "${${input}} is missing: build the release preset first")
  endif()
endforeach()
quarrytone_describe(COMMIT "${SOURCE_DIR}")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY_FILE "${EXE}" "${STAGE}/QUARRYTN.EXE")
file(COPY_FILE "${MODULE}" "${STAGE}/SPEED-UP.S3M")
file(COPY_FILE "${PICTURES}" "${STAGE}/QUARRYTN.DAT")
# The texts are ASCII, which code page 437 holds as it is.
foreach(text README.TXT FILE_ID.DIZ)
  configure_file("${SOURCE_DIR}/assets/release/${text}.in" "${STAGE}/${text}" @ONLY
                 NEWLINE_STYLE CRLF)
endforeach()
quarrytone_write_zip("${ZIP}" "${STAGE}" -D QUARRYTN.EXE SPEED-UP.S3M QUARRYTN.DAT README.TXT
                     FILE_ID.DIZ)
