# Installs the build into a staging folder as a package manager would
# (DESTDIR, prefix /usr) and checks that everything lands where a desktop
# looks for it; then builds the Debian package and checks what it declares.
#
#   cmake -DBUILD_DIR=<build> -DSTAGING=<scratch folder> -DCPACK=<cpack>
#         -DAPPSTREAMCLI=<appstreamcli> -DDESKTOP_FILE_VALIDATE=<desktop-file-validate>
#         -DXMLLINT=<xmllint> -DUPDATE_MIME_DATABASE=<update-mime-database>
#         [-DDPKG_DEB=<dpkg-deb>] -P check-install.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR STAGING CPACK APPSTREAMCLI DESKTOP_FILE_VALIDATE XMLLINT UPDATE_MIME_DATABASE)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE "${STAGING}")
set(root "${STAGING}/root")

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${root}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    fail("cmake --install failed: ${status}")
endif()

# Exactly these files, and nothing installed outside /usr.
file(GLOB_RECURSE installed RELATIVE "${root}" LIST_DIRECTORIES false "${root}/*")
list(SORT installed)
set(expected
    usr/bin/quorvane
    usr/share/applications/quorvane.desktop
    usr/share/doc/quorvane/copyright
    usr/share/icons/hicolor/scalable/apps/quorvane.svg
    usr/share/metainfo/io.github.quorvane.Quorvane.metainfo.xml
    usr/share/mime/packages/quorvane.xml)
if(NOT installed STREQUAL expected)
    fail("installed files differ\n  expected: ${expected}\n  found:    ${installed}")
endif()

# The program is a native executable a user may run.
file(READ "${root}/usr/bin/quorvane" magic LIMIT 4 HEX)
if(NOT magic STREQUAL "7f454c46")
    fail("usr/bin/quorvane is not an ELF executable")
endif()
execute_process(COMMAND test -x "${root}/usr/bin/quorvane" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    fail("usr/bin/quorvane is not executable")
endif()

# The menu entry starts that program with that icon, sits under Utility, hands
# the program the file it is opened with, and claims Quorvane's own file type
# alone: *.dat belongs to many programs. desktop-file-validate must accept it
# with no error or warning (hints aside).
set(desktop "${root}/usr/share/applications/quorvane.desktop")
file(READ "${desktop}" entry)
foreach(line "\\[Desktop Entry\\]" "Type=Application" "Name=Quorvane" "Exec=quorvane %f" "Icon=quorvane"
             "Terminal=false" "Categories=([^\n]*;)?Utility;[^\n]*" "MimeType=application/x-quorvane-timecyc;")
    if(NOT entry MATCHES "(^|\n)${line}\n")
        fail("desktop entry has no line matching ${line}")
    endif()
endforeach()
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR output MATCHES "(error|warning):")
    fail("desktop-file-validate does not accept the desktop entry:\n${output}")
endif()

# That file type: a shared-mime-info package that is well-formed XML and that
# update-mime-database, run on a copy, turns into a type matching the names
# the game uses, timecyc.dat among them, and nothing wider.
set(mime_package "${root}/usr/share/mime/packages/quorvane.xml")
execute_process(COMMAND "${XMLLINT}" --noout "${mime_package}" RESULT_VARIABLE status ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    fail("the MIME package is not well-formed XML:\n${output}")
endif()
# It reports errors on stderr but still exits 0, and notes a folder outside the
# data folders the environment names; so the copy sits in one, and any output
# fails.
set(mime "${STAGING}/mime")
file(COPY "${mime_package}" DESTINATION "${mime}/packages")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${STAGING}" "XDG_DATA_DIRS=${STAGING}"
                        "${UPDATE_MIME_DATABASE}" "${mime}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    fail("update-mime-database does not take the MIME package cleanly:\n${output}")
endif()
if(NOT EXISTS "${mime}/application/x-quorvane-timecyc.xml")
    fail("update-mime-database made no application/x-quorvane-timecyc from the MIME package")
endif()
file(STRINGS "${mime}/globs2" globs REGEX "^[^#]")
if(NOT globs STREQUAL "50:application/x-quorvane-timecyc:timecyc*.dat")
    fail("the MIME database's globs are not timecyc*.dat alone: ${globs}")
endif()
file(READ "${mime}/application/x-quorvane-timecyc.xml" type)
if(NOT type MATCHES "<sub-class-of type=\"text/plain\"/>")
    fail("the file type is not text")
endif()

file(READ "${root}/usr/share/icons/hicolor/scalable/apps/quorvane.svg" icon)
if(NOT icon MATCHES "<svg[^>]*xmlns=\"http://www.w3.org/2000/svg\"")
    fail("the icon is not an SVG image")
endif()

# The licence, where Debian's tools and users look for it: a copyright file in
# Debian's machine-readable format whose every file is under the GPL, version 3
# or later, with the short text that points to the full one; and the notice
# of the xxHash code compiled into the program, which its licence asks every
# binary to carry.
file(READ "${root}/usr/share/doc/quorvane/copyright" copyright)
foreach(line "Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/" "Upstream-Name: Quorvane"
             "Files: \\*\nCopyright: [0-9]+[^\n]*\nLicense: GPL-3\\+" "License: GPL-3\\+"
             " License version 3 can be found in \"/usr/share/common-licenses/GPL-3\"\\.")
    if(NOT copyright MATCHES "(^|\n)${line}\n")
        fail("the copyright file has no line matching ${line}")
    endif()
endforeach()
if(NOT copyright MATCHES "\nLicense: BSD-2-clause\n xxHash [^\n]*\n[^\n]*\n Copyright \\(C\\) [0-9-]+ Yann Collet\n"
   OR NOT copyright MATCHES "\n +\\* Redistributions in binary form must reproduce the above\n")
    fail("the copyright file does not carry xxHash's notice")
endif()

# Software centres: metadata that AppStream's own validator accepts (hints of
# style aside), naming the menu entry that is installed beside it.
set(metainfo "${root}/usr/share/metainfo/io.github.quorvane.Quorvane.metainfo.xml")
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --strict --explain "${metainfo}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    fail("appstreamcli does not accept the metainfo:\n${output}")
endif()
file(READ "${metainfo}" component)
if(NOT component MATCHES "<id>io\\.github\\.quorvane\\.Quorvane</id>")
    fail("the metainfo's id is not that of its file name")
endif()
if(NOT component MATCHES "<launchable type=\"desktop-id\">quorvane\\.desktop</launchable>")
    fail("the metainfo does not launch the installed menu entry")
endif()
foreach(element "<summary>" "<description>" "<screenshot type=\"default\">" "<content_rating type=\"oars-1\\.[01]\""
                "<metadata_license>" "<project_license>GPL-3\\.0-or-later</project_license>")
    if(NOT component MATCHES "${element}")
        fail("the metainfo has no ${element}")
    endif()
endforeach()

if(NOT DPKG_DEB)
    message(STATUS "dpkg-deb not found: Debian package not checked")
    return()
endif()

execute_process(
    COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${STAGING}/package"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    fail("cpack failed:\n${output}")
endif()
file(GLOB debs "${STAGING}/package/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    fail("expected one package, found: ${debs}")
endif()

execute_process(COMMAND "${DPKG_DEB}" --field "${debs}" Package Depends
                OUTPUT_VARIABLE fields RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    fail("dpkg-deb cannot read ${debs}")
endif()
message(STATUS "package fields:\n${fields}")
if(NOT fields MATCHES "Package: quorvane\n")
    fail("package is not named quorvane")
endif()
foreach(dependency libqt6widgets6 libqt6gui6 libqt6core6)
    if(NOT fields MATCHES "Depends:.*[ ,]${dependency} \\(>= [0-9]")
        fail("package does not depend on a version of ${dependency}")
    endif()
endforeach()
# The font the window is laid out for.
if(NOT fields MATCHES "Depends:([^\n]*[ ,])?fonts-liberation2(,|\n|$)")
    fail("package does not depend on fonts-liberation2")
endif()

execute_process(COMMAND "${DPKG_DEB}" --contents "${debs}" OUTPUT_VARIABLE contents)
foreach(file ${expected})
    if(NOT contents MATCHES " \\./${file}\n")
        fail("package lacks /${file}")
    endif()
endforeach()
