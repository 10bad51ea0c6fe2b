# Writes the page's version.js (the project's version and the commit of the
# build), touching it only when it changed.
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=... -P page_version.cmake
include(${CMAKE_CURRENT_LIST_DIR}/describe.cmake)
quarrytone_describe(commit "${SOURCE_DIR}")
quarrytone_write_if_changed("${OUTPUT}" "// Made by the build: the page's version, shown in its bar.
document.getElementById('version').textContent = 'Quarrytone ${VERSION} (commit ${commit})';
")
