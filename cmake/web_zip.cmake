# Makes the web release archive (see web_release.cmake): the listed files of
# the built page and README.txt in one folder, zipped beside its name and
# moved into place once complete.
#   cmake -DSITE= -DFILES= -DREADME= -DFOLDER= -DSTAGE= -DZIP= -P web_zip.cmake
include(${CMAKE_CURRENT_LIST_DIR}/write_zip.cmake)
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/${FOLDER}")
foreach(name ${FILES})
  if(NOT EXISTS "${SITE}/${name}")
    message(FATAL_ERROR "${SITE}/${name} is missing: build the web preset first")
  endif()
  file(COPY_FILE "${SITE}/${name}" "${STAGE}/${FOLDER}/${name}")
endforeach()
file(COPY_FILE "${README}" "${STAGE}/${FOLDER}/README.txt")
quarrytone_write_zip("${ZIP}" "${STAGE}" -r "${FOLDER}")
