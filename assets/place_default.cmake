# Puts a freshly built default show file into the show folder, unless the
# file there is one the user put in: that is kept, with a note. The copy last
# placed is kept beside the built file, so a file still equal to it is the
# build's own and may be replaced.
#   cmake -DBUILT=... -DPLACED=... -DSHOWN=... -P place_default.cmake
if(EXISTS "${SHOWN}")
  file(SHA256 "${SHOWN}" shown_hash)
  set(placed_hash "")
  if(EXISTS "${PLACED}")
    file(SHA256 "${PLACED}" placed_hash)
  endif()
  file(SHA256 "${BUILT}" built_hash)
  if(shown_hash STREQUAL built_hash)
    file(COPY_FILE "${BUILT}" "${PLACED}" ONLY_IF_DIFFERENT)
    return()
  endif()
  if(NOT shown_hash STREQUAL placed_hash)
    message(STATUS "Keeping your own ${SHOWN}; the default one is ${BUILT}")
    return()
  endif()
endif()
file(COPY_FILE "${BUILT}" "${SHOWN}")
file(COPY_FILE "${BUILT}" "${PLACED}")
