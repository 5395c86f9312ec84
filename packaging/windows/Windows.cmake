# The Windows release: quorvane.exe with its icon and version, beside the DLLs
# and plugins it loads (cmake/WindowsRuntime.cmake), installed flat into one
# folder; cpack packs that folder as Quorvane-<version>-win64.zip and as
# Quorvane-<version>-win64-setup.exe (NSIS: Start-menu entry, uninstaller and
# an entry in the list of installed programs).
set(windows_dir ${CMAKE_CURRENT_SOURCE_DIR}/windows)

# The icon, from the same artwork as the Linux one. The 256-pixel image stays
# PNG inside the .ico, as Windows expects at that size.
find_program(QUORVANE_ICOTOOL icotool REQUIRED)
set(QUORVANE_ICO ${CMAKE_CURRENT_BINARY_DIR}/quorvane.ico)
set(icon_sizes 16 24 32 48 64 128)
list(TRANSFORM icon_sizes REPLACE "(.+)" "${CMAKE_CURRENT_SOURCE_DIR}/icons/quorvane-\\1.png" OUTPUT_VARIABLE icons)
set(icon_large ${CMAKE_CURRENT_SOURCE_DIR}/icons/quorvane-256.png)
add_custom_command(OUTPUT ${QUORVANE_ICO}
                   COMMAND ${QUORVANE_ICOTOOL} --create --output=${QUORVANE_ICO} ${icons} --raw=${icon_large}
                   DEPENDS ${icons} ${icon_large}
                   COMMENT "Windows icon from packaging/icons" VERBATIM)
add_custom_target(quorvane_icon DEPENDS ${QUORVANE_ICO})

if(TARGET quorvane)
    configure_file(${windows_dir}/quorvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quorvane.rc @ONLY)
    target_sources(quorvane PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quorvane.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quorvane.rc TARGET_DIRECTORY quorvane
                                PROPERTIES OBJECT_DEPENDS ${QUORVANE_ICO})
    add_dependencies(quorvane quorvane_icon)

    install(TARGETS quorvane RUNTIME DESTINATION .)
    foreach(file IN LISTS QUORVANE_RUNTIME_FILES)
        get_filename_component(folder ${file} DIRECTORY)
        install(FILES ${CMAKE_BINARY_DIR}/bin/${file} DESTINATION ./${folder})
    endforeach()
endif()

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME Quorvane-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quorvane)
set(CPACK_PACKAGE_EXECUTABLES quorvane Quorvane)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_PACKAGE_NAME Quorvane)
set(CPACK_NSIS_DISPLAY_NAME Quorvane)
# A 64-bit installer (Debian's NSIS has the amd64 stubs), for a 64-bit
# program: it runs where the program runs, Wine without its 32-bit half
# included, and writes to the 64-bit registry and Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${QUORVANE_ICO})
set(CPACK_NSIS_MUI_UNIICON ${QUORVANE_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME quorvane.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN quorvane.exe)
configure_file(${windows_dir}/CPackOptions.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackOptions.cmake)

include(CPack)
