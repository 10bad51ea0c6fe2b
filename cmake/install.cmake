# `cmake --install`: the programs in bin (the recorder's video encoder in
# lib/quarrytone), the default show in
# share/quarrytone (where an installed program looks for it, relative to its
# own folder, so any prefix works), a desktop entry with an icon cut from the
# show's own scene, a manual page per program made from its --help, bash
# completion, and the copyright file and changelog in share/doc/quarrytone.
include(GNUInstallDirs)

# The package's maintainer, in the changelog and the package's fields. The
# .example domain is reserved: the address reaches no one until the project
# has one of its own.
set(QUARRYTONE_MAINTAINER "Quarrytone developers <developers@users.noreply.quarrytone.example>")

set(QUARRYTONE_INSTALL_SHOW_DIR ${CMAKE_INSTALL_DATADIR}/quarrytone)
# The programs find the show from their own folder by this relative path.
file(RELATIVE_PATH show_from_program ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QUARRYTONE_INSTALL_SHOW_DIR})
target_compile_definitions(quarrytone_hosts PRIVATE
                           QUARRYTONE_SHOW_FROM_PROGRAM="${show_from_program}")
# The recorder's video encoder, a module it loads for --video only: not in
# bin, where only programs go.
set(QUARRYTONE_INSTALL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/quarrytone)
file(RELATIVE_PATH module_from_program ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QUARRYTONE_INSTALL_MODULE_DIR})
target_compile_definitions(quarrytone_record PRIVATE
                           QUARRYTONE_MODULE_FROM_PROGRAM="${module_from_program}")
install(TARGETS quarrytone_video LIBRARY DESTINATION ${QUARRYTONE_INSTALL_MODULE_DIR})

set(quarrytone_programs quarrytone quarrytone-record quarrytone-pictures quarrytone-make-pictures
                        quarrytone-song)
install(TARGETS ${quarrytone_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The build's own files, not the show folder's, which may hold the user's.
install(FILES ${CMAKE_BINARY_DIR}/assets/song/speed-up.s3m
              ${CMAKE_BINARY_DIR}/assets/pictures/quarrytn.dat
        DESTINATION ${QUARRYTONE_INSTALL_SHOW_DIR})

set(release_dir ${CMAKE_BINARY_DIR}/release)
file(MAKE_DIRECTORY ${release_dir}/man)

set(icon ${release_dir}/quarrytone.png)
add_custom_command(
  OUTPUT ${icon}
  COMMAND quarrytone-pictures icon ${CMAKE_BINARY_DIR}/assets/pictures/quarrytn.dat ${icon}
  DEPENDS quarrytone-pictures quarrytone-picture-file
          ${CMAKE_BINARY_DIR}/assets/pictures/quarrytn.dat
  COMMENT "The desktop icon"
  VERBATIM)

find_program(QUARRYTONE_HELP2MAN help2man REQUIRED
             DOC "makes the manual pages from --help (Debian: help2man)")
set(summary_quarrytone "the show in real time, in a window with sound")
set(summary_quarrytone-record "the show in virtual time, recorded to files")
set(summary_quarrytone-pictures "pack, unpack and check the show's picture data file")
set(summary_quarrytone-make-pictures "draw the default show's pictures into PNG files")
set(summary_quarrytone-song "build an S3M module from score files")
set(man_pages)
foreach(program ${quarrytone_programs})
  set(page ${release_dir}/man/${program}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${QUARRYTONE_HELP2MAN}
            -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
            "-DSUMMARY=${summary_${program}}" -DOUTPUT=${page}
            -DBUILD_SHOW=${QUARRYTONE_SHOW_DIR}
            "-DINSTALLED_SHOW=${QUARRYTONE_INSTALL_SHOW_DIR} under the install prefix"
            -P ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${program} quarrytone-show-files ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "The manual page of ${program}"
    VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
# The changelog as Debian keeps it: a native package's changelog.gz, packed
# with gzip -9n (no name, no time) so that it is the same in every build.
set(QUARRYTONE_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/assets/release/changelog.in ${release_dir}/changelog @ONLY)
set(changelog ${release_dir}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND gzip -9nc ${release_dir}/changelog > ${changelog}
  DEPENDS ${release_dir}/changelog
  COMMENT "The changelog"
  VERBATIM)

add_custom_target(quarrytone-install-files ALL DEPENDS ${icon} ${man_pages} ${changelog})

install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/assets/release/quarrytone.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/192x192/apps)
install(FILES ${CMAKE_SOURCE_DIR}/assets/release/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(program ${quarrytone_programs})
  install(FILES ${CMAKE_SOURCE_DIR}/assets/release/quarrytone.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
