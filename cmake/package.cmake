# The Debian package: `cpack -G DEB` in the release build (or the target
# quarrytone-deb) writes quarrytone_VERSION_ARCH.deb with what cmake --install
# installs under /usr. The libraries it needs come from dpkg-shlibdeps; the
# text font is read from console-data's file at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarrytone)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUARRYTONE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# As the desktop entry files it (Audio, Player): lintian keeps "games" for
# packages with a game in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps sees only what is linked: the text font, libsndfile, which
# the recorder loads for FLAC alone, and libdeflate, which it loads for the
# frames' checksums, are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-data, libsndfile1, libdeflate0")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1990s PC music-and-picture show on an emulated PC")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "An S3M module played on an emulated wavetable sound card, with two-colour
pictures and a 256-colour dissolve on emulated VGA, as a PC of 1995 showed
it. quarrytone plays it in a window with sound; quarrytone-record records
it in virtual time to WAV, PNG frames or video; quarrytone-pictures,
quarrytone-make-pictures and quarrytone-song make its data files.
.
Warning: the show flashes the full screen at up to 10 times a second.")
include(CPack)

add_custom_target(quarrytone-deb
  COMMAND cpack -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "The Debian package"
  VERBATIM)
