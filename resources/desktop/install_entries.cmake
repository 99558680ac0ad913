# Runs at install time, when the prefix is known (cmake --install --prefix, or the package's
# /usr): the session wrapper and the menu and autostart entries name the installed programs
# by their full paths, so they work whether or not that bin folder is on the search path.
# The wrapper is the command users type, corvane, and keeps its older name corvane-session.
# Set by the caller: CORVANE_DESKTOP_SOURCE, CORVANE_DESKTOP_WORK, CORVANE_BINDIR,
# CORVANE_PROGRAM_DIR, CORVANE_DATADIR, CORVANE_AUTOSTART_DIR (the last four relative to the
# prefix or absolute).
foreach(dir CORVANE_BINDIR CORVANE_PROGRAM_DIR CORVANE_DATADIR CORVANE_AUTOSTART_DIR)
    if(IS_ABSOLUTE "${${dir}}")
        set(${dir}_FULL "${${dir}}")
    else()
        set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
endforeach()
set(CORVANE_BIN "${CORVANE_BINDIR_FULL}")
set(CORVANE_PROGRAM "${CORVANE_PROGRAM_DIR_FULL}/corvane")

configure_file("${CORVANE_DESKTOP_SOURCE}/corvane-session.in"
               "${CORVANE_DESKTOP_WORK}/corvane" @ONLY)
configure_file("${CORVANE_DESKTOP_SOURCE}/corvane.desktop.in"
               "${CORVANE_DESKTOP_WORK}/corvane.desktop" @ONLY)
configure_file("${CORVANE_DESKTOP_SOURCE}/corvane-autostart.desktop.in"
               "${CORVANE_DESKTOP_WORK}/autostart/corvane.desktop" @ONLY)

file(INSTALL DESTINATION "${CORVANE_BINDIR_FULL}" TYPE PROGRAM
     FILES "${CORVANE_DESKTOP_WORK}/corvane")
set(session "$ENV{DESTDIR}${CORVANE_BINDIR_FULL}/corvane-session")
message(STATUS "Installing: ${session}")
file(REMOVE "${session}")
file(CREATE_LINK corvane "${session}" SYMBOLIC)
file(INSTALL DESTINATION "${CORVANE_DATADIR_FULL}/applications" TYPE FILE
     FILES "${CORVANE_DESKTOP_WORK}/corvane.desktop")
file(INSTALL DESTINATION "${CORVANE_AUTOSTART_DIR_FULL}" TYPE FILE
     FILES "${CORVANE_DESKTOP_WORK}/autostart/corvane.desktop")
