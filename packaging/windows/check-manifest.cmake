# Reads the manifest back out of quorvane.exe's resources, where Windows reads
# it before the program starts, and checks each thing it must declare.
#
#   cmake -DEXE=<quorvane.exe> -DWRESTOOL=<wrestool> -P check-manifest.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var EXE WRESTOOL)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# Type 24 is RT_MANIFEST; 1 the manifest a program is started with.
execute_process(COMMAND "${WRESTOOL}" --extract --raw --type=24 --name=1 "${EXE}"
                OUTPUT_VARIABLE manifest RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0 OR manifest STREQUAL "")
    message(FATAL_ERROR "${EXE} has no manifest resource (type 24, name 1): ${error}")
endif()
message(STATUS "The manifest in ${EXE}:\n${manifest}")

set(wanted
    # Runs as the user who starts it, never asking for elevation.
    "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
    # Windows 10 and 11.
    "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"
    # The themed common controls, version 6.
    "<assemblyIdentity type=\"win32\" name=\"Microsoft\\.Windows\\.Common-Controls\" version=\"6\\.0\\.0\\.0\"[^>]*publicKeyToken=\"6595b64144ccf1df\""
    # Paths past 260 characters.
    "<longPathAware xmlns=\"http://schemas\\.microsoft\\.com/SMI/2016/WindowsSettings\">true</longPathAware>"
    # Per-monitor DPI awareness, as Qt sets it: version 2 where Windows has it.
    "<dpiAwareness xmlns=\"http://schemas\\.microsoft\\.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>"
    "<dpiAware xmlns=\"http://schemas\\.microsoft\\.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>")
foreach(pattern IN LISTS wanted)
    if(NOT manifest MATCHES "${pattern}")
        message(FATAL_ERROR "The manifest lacks ${pattern}")
    endif()
endforeach()
if(NOT manifest MATCHES "^<\\?xml [^>]*\\?>\n<assembly [^>]*manifestVersion=\"1\\.0\">.*</assembly>\n$")
    message(FATAL_ERROR "The manifest is not one <assembly> element after the XML declaration")
endif()
