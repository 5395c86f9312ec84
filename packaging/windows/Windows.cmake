# The Windows release: quorvane.exe with its icon, version and manifest, beside
# the DLLs and plugins it loads (cmake/WindowsRuntime.cmake) and the licences
# of all of them, installed flat into one folder; cpack packs that folder as
# Quorvane-<version>-win64.zip and as Quorvane-<version>-win64-setup.exe (NSIS:
# licence page, Start-menu entry, uninstaller and an entry in the list of
# installed programs).
set(windows_dir ${CMAKE_CURRENT_SOURCE_DIR}/windows)

# The icon, from the same artwork as the Linux one, at the sizes Windows picks
# at 100, 125, 150 and 200 % (16, 20, 24, 32 in lists; 32, 40, 48, 64 on the
# desktop). The 256-pixel image stays PNG inside the .ico, as Windows expects
# at that size.
find_program(QUORVANE_ICOTOOL icotool REQUIRED)
set(QUORVANE_ICO ${CMAKE_CURRENT_BINARY_DIR}/quorvane.ico)
set(icon_sizes 16 20 24 32 40 48 64 128)
list(TRANSFORM icon_sizes REPLACE "(.+)" "${CMAKE_CURRENT_SOURCE_DIR}/icons/quorvane-\\1.png" OUTPUT_VARIABLE icons)
set(icon_large ${CMAKE_CURRENT_SOURCE_DIR}/icons/quorvane-256.png)
add_custom_command(OUTPUT ${QUORVANE_ICO}
                   COMMAND ${QUORVANE_ICOTOOL} --create --output=${QUORVANE_ICO} ${icons} --raw=${icon_large}
                   DEPENDS ${icons} ${icon_large}
                   COMMENT "Windows icon from packaging/icons" VERBATIM)
add_custom_target(quorvane_icon DEPENDS ${QUORVANE_ICO})

if(TARGET quorvane)
    set(QUORVANE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/quorvane.manifest)
    configure_file(${windows_dir}/quorvane.manifest.in ${QUORVANE_MANIFEST} @ONLY)
    configure_file(${windows_dir}/quorvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quorvane.rc @ONLY)
    target_sources(quorvane PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quorvane.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quorvane.rc TARGET_DIRECTORY quorvane
                                PROPERTIES OBJECT_DEPENDS "${QUORVANE_ICO};${QUORVANE_MANIFEST}")
    add_dependencies(quorvane quorvane_icon)

    if(QUORVANE_TESTS)
        find_program(QUORVANE_WRESTOOL wrestool REQUIRED)
        add_test(NAME manifest
                 COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:quorvane> -DWRESTOOL=${QUORVANE_WRESTOOL}
                         -P ${windows_dir}/check-manifest.cmake)
        set_tests_properties(manifest PROPERTIES LABELS packaging)
    endif()

    install(TARGETS quorvane RUNTIME DESTINATION .)
    foreach(file IN LISTS QUORVANE_RUNTIME_FILES)
        get_filename_component(folder ${file} DIRECTORY)
        install(FILES ${CMAKE_BINARY_DIR}/bin/${file} DESTINATION ./${folder})
    endforeach()
endif()

# The licences of everything the folder holds: the program's own and that of
# the xxHash code compiled into it, and beside the Qt and MinGW-w64 DLLs
# theirs, with where Qt's source is and how it was built. The versions are
# those of the Debian packages the DLLs come from; the options are read from
# the script that builds Qt, so the notice cannot drift from it.
function(quorvane_debian_version package out)
    execute_process(COMMAND dpkg-query -W -f=${ARGN} ${package} OUTPUT_VARIABLE version
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR version STREQUAL "")
        message(FATAL_ERROR "The release names ${package}'s Debian version, and dpkg-query does not know it")
    endif()
    set(${out} "${version}" PARENT_SCOPE)
endfunction()
# Where the source is, the source package's name and version count: a binary
# package rebuilt on its own (a binNMU, "+b1") has a version no source has.
quorvane_debian_version(qt6-base-dev QT_DEBIAN_VERSION "\${source:Version}")
quorvane_debian_version(gcc-mingw-w64-x86-64-posix-runtime GCC_MINGW_SOURCE "\${source:Package}")
quorvane_debian_version(gcc-mingw-w64-x86-64-posix-runtime GCC_MINGW_SOURCE_VERSION "\${source:Version}")
quorvane_debian_version(mingw-w64-x86-64-dev MINGW_SOURCE "\${source:Package}")
quorvane_debian_version(mingw-w64-x86-64-dev MINGW_SOURCE_VERSION "\${source:Version}")
set(QT_VERSION ${Qt6_VERSION})
# The GCC release the runtime DLLs come from. Debian's MinGW-w64 compiler does
# not say it: -dumpversion and -dumpfullversion answer "12-posix" (from which
# CMake makes a "12.0.0" no GCC release ever had), its macros 12.0.0. Its
# runtime package's version begins with it (12.2.0-14+deb12u1+25.2+b1); the
# compiler's major version must agree.
quorvane_debian_version(gcc-mingw-w64-x86-64-posix-runtime gcc_runtime_version "\${Version}")
string(REGEX MATCH "^[0-9]+" compiler_major "${CMAKE_CXX_COMPILER_VERSION}")
string(REGEX MATCH "^([0-9]+)\\.[0-9]+\\.[0-9]+" GCC_RELEASE "${gcc_runtime_version}")
if(NOT GCC_RELEASE OR NOT CMAKE_MATCH_1 STREQUAL compiler_major)
    message(FATAL_ERROR "The GCC release of the runtime (${gcc_runtime_version}) is not that of "
                        "${CMAKE_CXX_COMPILER} (${CMAKE_CXX_COMPILER_VERSION})")
endif()
file(READ ${PROJECT_SOURCE_DIR}/scripts/windows-qt qt_script)
string(REGEX MATCHALL "-D(FEATURE|INPUT|BUILD|QT_BUILD)_[A-Za-z0-9_]+=[A-Za-z0-9]+|-DCMAKE_BUILD_TYPE=[A-Za-z]+"
       qt_options "${qt_script}")
if(NOT qt_options)
    message(FATAL_ERROR "No Qt build options found in scripts/windows-qt")
endif()
list(JOIN qt_options "\n        " QT_BUILD_OPTIONS)
string(PREPEND QT_BUILD_OPTIONS "        ")
set(notices ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
configure_file(${windows_dir}/THIRD-PARTY-NOTICES.txt.in ${notices} @ONLY)
set(qt_copyright /usr/share/doc/libqt6core6/copyright)
if(NOT EXISTS ${qt_copyright})
    message(FATAL_ERROR "${qt_copyright} (Debian's notices for Qt's own and bundled code) is missing")
endif()
# The text files go out with CR LF line ends, as Windows' editors read them;
# the repository's stay LF.
set(texts
    ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt .
    ${notices} THIRD-PARTY-NOTICES.txt .
    ${CMAKE_CURRENT_SOURCE_DIR}/licenses/LGPL-3.txt LGPL-3.txt licenses
    ${CMAKE_CURRENT_SOURCE_DIR}/licenses/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt licenses
    ${CMAKE_CURRENT_SOURCE_DIR}/licenses/winpthreads.txt winpthreads.txt licenses
    ${qt_copyright} qt6-base-copyright.txt licenses
    ${QUORVANE_XXHASH_NOTICE} xxHash.txt licenses)
set(crlf_texts "")
while(texts)
    list(POP_FRONT texts source name folder)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/crlf/${folder}/${name})
    add_custom_command(OUTPUT ${text}
                       COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${text} -P ${windows_dir}/crlf.cmake
                       DEPENDS ${source} ${windows_dir}/crlf.cmake VERBATIM)
    list(APPEND crlf_texts ${text})
    install(FILES ${text} DESTINATION ${folder})
endwhile()
add_custom_target(quorvane_texts ALL DEPENDS ${crlf_texts} COMMENT "Text files with CR LF line ends")

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME Quorvane-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quorvane)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_PACKAGE_NAME Quorvane)
set(CPACK_NSIS_DISPLAY_NAME Quorvane)
set(CPACK_NSIS_URL_INFO_ABOUT ${QUORVANE_HOMEPAGE})
# A 64-bit installer (Debian's NSIS has the amd64 stubs), for a 64-bit
# program: it runs where the program runs, Wine without its 32-bit half
# included, and writes to the 64-bit registry and Program Files. What it adds
# to CPack's template is in installer.nsh.
# The version and copyright go into the setup program's own version resource;
# the finish page's "Run Quorvane", ticked, starts the program as installed,
# flat in the folder (defined here, in the installer's script itself, where
# scripts/windows reads it back).
set(CPACK_NSIS_DEFINES
    "Target amd64-unicode
!define QUORVANE_VERSION \"${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}\"
!define QUORVANE_COPYRIGHT \"Copyright (C) ${QUORVANE_COPYRIGHT}; GPL-3.0-or-later\"
!define MUI_FINISHPAGE_RUN \"$INSTDIR\\quorvane.exe\"
!include \"${windows_dir}/installer.nsh\"")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${QUORVANE_ICO})
set(CPACK_NSIS_MUI_UNIICON ${QUORVANE_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME quorvane.exe)
# The program is installed flat into the folder, not into CPack's default
# bin\: CPack's template has that bin\ written into its finish page's command
# (from CPACK_NSIS_EXECUTABLES_DIRECTORY) and into its PATH sections, unused
# here. The finish page's command is defined above instead, and the template
# is CPack's own with its bin\ taken out.
set(nsis_template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${nsis_template} template)
string(REPLACE "$INSTDIR\\bin" "$INSTDIR" template "${template}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/nsis/NSIS.template.in "${template}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${nsis_template})
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_BINARY_DIR}/nsis ${CMAKE_MODULE_PATH})
# Before a file is written or removed, no Quorvane may run from the folder;
# then an earlier installation is removed (in place of CPack's own step for it,
# whose failure message waits for an answer even in a silent run).
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS
    "Call QuorvaneEnsureNotRunning\nCall QuorvaneRemovePrevious\nSetOutPath \"$INSTDIR\"")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "Call un.QuorvaneEnsureNotRunning\nCall un.QuorvaneUnregisterOpenWith")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "Call QuorvaneRegisterSize\nCall QuorvaneRegisterOpenWith")
# The Start-menu entry is made here rather than from CPACK_PACKAGE_EXECUTABLES,
# for its working folder. Removing it comes after CPack has removed its own key
# under Software\Quorvane, so the then empty vendor key goes too.
set(CPACK_NSIS_CREATE_ICONS_EXTRA "!insertmacro QUORVANE_CREATE_SHORTCUT \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Quorvane.lnk\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "Delete \"$SMPROGRAMS\\$MUI_TEMP\\Quorvane.lnk\"\nDeleteRegKey /ifempty SHCTX \"Software\\Quorvane\"")
# The values above hold quotes and backslashes for NSIS: CPack passes them on
# as they stand.
set(CPACK_VERBATIM_VARIABLES ON)
configure_file(${windows_dir}/CPackOptions.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake)

include(CPack)
