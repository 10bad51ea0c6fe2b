# The DOS release (preset dos): QUARRYTN.ZIP with the program, the default
# show's two files from the release build, README.TXT and FILE_ID.DIZ, every
# name 8.3 in capitals, the texts in code page 437 with CR LF line ends.
# Made on request (`cmake --build --preset dos --target quarrytone-dos-zip`),
# since it needs the release build.
set(QUARRYTONE_RELEASE_DIR ${CMAKE_SOURCE_DIR}/build/release CACHE PATH
    "The release build whose quarrytone-record and quarrytn.dat the DOSBox checks use")
set(QUARRYTONE_DOS_ZIP ${CMAKE_BINARY_DIR}/QUARRYTN.ZIP)
# The build's own files, not its show folder's, which may hold a user's.
set(dos_module ${QUARRYTONE_RELEASE_DIR}/assets/song/speed-up.s3m)
set(dos_pictures ${QUARRYTONE_RELEASE_DIR}/assets/pictures/quarrytn.dat)
add_custom_target(quarrytone-dos-zip
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DEXE=${CMAKE_BINARY_DIR}/QUARRYTN.EXE -DMODULE=${dos_module}
          -DPICTURES=${dos_pictures} -DSTAGE=${CMAKE_BINARY_DIR}/dos-release
          -DZIP=${QUARRYTONE_DOS_ZIP} -P ${CMAKE_SOURCE_DIR}/cmake/dos_zip.cmake
  DEPENDS quarrytn_exe
  BYPRODUCTS ${QUARRYTONE_DOS_ZIP}
  COMMENT "QUARRYTN.ZIP"
  VERBATIM)
