# Writes a program's manual page from its --help and --version (help2man),
# gzip-compressed as Debian keeps them. Where the help names the build's show
# folder, the page names the installed one instead, and it leaves out the
# files a run started where the help was made would read.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DSUMMARY=... -DOUTPUT=...gz
#         -DBUILD_SHOW=... -DINSTALLED_SHOW=... -P man_page.cmake
get_filename_component(plain "${OUTPUT}" NAME_WLE)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(raw "${folder}/${plain}.raw")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --section 1 --name "${SUMMARY}"
          --output "${raw}" "${PROGRAM}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not write the page of ${NAME}")
endif()
file(READ "${raw}" page)
string(REPLACE "${BUILD_SHOW}" "${INSTALLED_SHOW}" page "${page}")
# The files one run would read are the help's, not the page's.
string(REGEX REPLACE "Started here, a run reads:\n(\\.IP\n)?([^.\n][^\n]*\n)*" "" page "${page}")
file(WRITE "${folder}/${plain}" "${page}")
file(REMOVE "${raw}")
execute_process(COMMAND gzip -9nf "${folder}/${plain}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress the page of ${NAME}")
endif()
