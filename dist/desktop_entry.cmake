# Writes the desktop entry at install time, naming the program by its full path under the
# prefix given then (CAKEPARTY_APP_ID, CAKEPARTY_BINDIR, CAKEPARTY_DATADIR and
# CAKEPARTY_ENTRY_IN are set by the install code before this).
set(exe "${CMAKE_INSTALL_PREFIX}/${CAKEPARTY_BINDIR}/cakeparty")
if(exe MATCHES "[\"`$\\\\%]")
  message(FATAL_ERROR "the desktop entry cannot name a program under ${exe}")
endif()
if(exe MATCHES " ")
  set(CAKEPARTY_EXEC "\"${exe}\"")
else()
  set(CAKEPARTY_EXEC "${exe}")
endif()
# Written straight into place, so installs to two prefixes at once do not share a file.
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${CAKEPARTY_DATADIR}/applications/${CAKEPARTY_APP_ID}.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${CAKEPARTY_ENTRY_IN}" "${entry}" @ONLY)
