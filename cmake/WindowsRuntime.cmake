# What a Windows build of Quorvane loads at run time besides its own code, and
# that same set laid beside the programs in the build's bin/ folder, so the
# build tree runs (and the tests run under Wine) exactly as the shipped folder
# does: Qt's DLLs, the compiler's runtime (the posix thread model's
# libwinpthread-1 included) and the two plugins a Qt Widgets program needs on
# Windows, its platform and its style. Nothing else: the icon comes from the
# program's own resources and needs no image format plugin.
#
# Sets QUORVANE_RUNTIME_DLLS (generator expressions and paths) and
# QUORVANE_RUNTIME_PLUGINS (pairs of folder and target), and the target
# quorvane_runtime, which copies them into ${CMAKE_BINARY_DIR}/bin.

set(QUORVANE_RUNTIME_DLLS $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path "${path}" REALPATH)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler's runtime ${dll} was not found")
    endif()
    list(APPEND QUORVANE_RUNTIME_DLLS "${path}")
endforeach()

# Qt's Gui and Widgets packages bring their plugins' targets.
foreach(plugin QWindowsIntegrationPlugin QWindowsVistaStylePlugin)
    if(NOT TARGET Qt6::${plugin})
        message(FATAL_ERROR "This Qt has no ${plugin}")
    endif()
endforeach()
set(QUORVANE_RUNTIME_PLUGINS platforms Qt6::QWindowsIntegrationPlugin styles Qt6::QWindowsVistaStylePlugin)

set(copies "")
foreach(dll IN LISTS QUORVANE_RUNTIME_DLLS)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} ${CMAKE_BINARY_DIR}/bin/)
endforeach()
set(plugins ${QUORVANE_RUNTIME_PLUGINS})
while(plugins)
    list(POP_FRONT plugins folder target)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/${folder}
         COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/bin/${folder}/)
endwhile()
add_custom_target(quorvane_runtime ALL ${copies} COMMENT "Runtime DLLs and plugins into bin/" VERBATIM)
# Qt Test's DLL, for the tests alone.
if(QUORVANE_TESTS)
    add_custom_command(TARGET quorvane_runtime POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Qt6::Test> ${CMAKE_BINARY_DIR}/bin/
                       VERBATIM)
endif()
