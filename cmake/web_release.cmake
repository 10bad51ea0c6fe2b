# The web release (preset web): quarrytone-web-VERSION.zip, one folder of the
# page's own files (no build leftovers) that works from any folder of any
# static host, with a README that says how to serve it.
add_custom_target(quarrytone-page-version ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${QUARRYTONE_WEB_DIR}/version.js -P ${CMAKE_SOURCE_DIR}/cmake/page_version.cmake
  BYPRODUCTS ${QUARRYTONE_WEB_DIR}/version.js
  COMMENT "The page's version"
  VERBATIM)

set(QUARRYTONE_WEB_ZIP ${CMAKE_BINARY_DIR}/quarrytone-web-${PROJECT_VERSION}.zip
    CACHE INTERNAL "the web release archive, for its check")
set(QUARRYTONE_WEB_FILES version.js pc-key-table.js quarrytone.js quarrytone.wasm machine-worklet.js
                         speed-up.s3m quarrytn.dat)
foreach(f ${QUARRYTONE_PAGE_FILES})
  get_filename_component(name ${f} NAME)
  list(APPEND QUARRYTONE_WEB_FILES ${name})
endforeach()
add_custom_target(quarrytone-web-zip
  COMMAND ${CMAKE_COMMAND} -DSITE=${QUARRYTONE_WEB_DIR} "-DFILES=${QUARRYTONE_WEB_FILES}"
          -DREADME=${CMAKE_SOURCE_DIR}/assets/release/web-README.txt
          -DFOLDER=quarrytone-web-${PROJECT_VERSION} -DSTAGE=${CMAKE_BINARY_DIR}/web-release
          -DZIP=${QUARRYTONE_WEB_ZIP} -P ${CMAKE_SOURCE_DIR}/cmake/web_zip.cmake
  DEPENDS quarrytone-web quarrytone-web-page quarrytone-web-show-files quarrytone-web-worklet
          quarrytone-web-key-table
          quarrytone-page-version
  BYPRODUCTS ${QUARRYTONE_WEB_ZIP}
  COMMENT "The web release archive"
  VERBATIM)
