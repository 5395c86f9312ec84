# Creates the Wine prefix the Windows tests run in, once, without a window or
# a question: the empty DLL overrides keep wineboot from offering to install
# Mono and Gecko, which nothing here uses.
#
#   cmake -DWINEPREFIX=<folder> -DWINE=<wine> -P WinePrefix.cmake
cmake_minimum_required(VERSION 3.25)

set(ENV{WINEPREFIX} "${WINEPREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
if(EXISTS "${WINEPREFIX}/system.reg" AND EXISTS "${WINEPREFIX}/.quorvane-ready")
    return()
endif()
execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wineboot failed: ${status}")
endif()
# Wine hands no QT_* variable of the host to Windows programs, so Qt Test's
# switch from the debugger channel to stderr is set in the prefix's own
# environment; ctest then shows each test's log.
execute_process(COMMAND ${WINE} reg add "HKCU\\Environment" /v QT_FORCE_STDERR_LOGGING /d 1 /f
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Setting the prefix's environment failed: ${status}")
endif()
# A Windows installation has the stock fonts; Debian's Wine keeps its own
# (Tahoma, MS Sans Serif and the rest) out of the prefix, so programs would
# fall back to whatever the host has. They go into the prefix's Fonts folder.
file(GLOB wine_fonts /usr/share/wine/fonts/*)
foreach(font IN LISTS wine_fonts)
    get_filename_component(name "${font}" NAME)
    file(CREATE_LINK "${font}" "${WINEPREFIX}/drive_c/windows/Fonts/${name}" SYMBOLIC)
endforeach()
# wineboot returns before the registry is on disk; wait for the server.
find_program(WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(WINESERVER NAMES wineserver)
if(WINESERVER)
    execute_process(COMMAND ${WINESERVER} -w)
endif()
file(TOUCH "${WINEPREFIX}/.quorvane-ready")
