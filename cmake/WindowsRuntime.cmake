# What a Windows build of Quorvane loads at run time besides its own code, and
# that same set laid beside the programs in the build's bin/ folder, so the
# build tree runs (and the tests run under Wine) exactly as the shipped folder
# does: Qt's DLLs, the compiler's runtime (the posix thread model's
# libwinpthread-1 included) and the two plugins a Qt Widgets program needs on
# Windows, its platform and its style. Nothing else: the icon comes from the
# program's own resources and needs no image format plugin.
#
# The copies are stripped (the compiler's libstdc++ carries 20 MB of debug
# information). Sets QUORVANE_RUNTIME_FILES, their paths relative to bin/,
# which is what the release installs, and the target quorvane_runtime that
# makes them.

set(runtime "")
foreach(qt Core Gui Widgets)
    get_target_property(path Qt6::${qt} LOCATION)
    list(APPEND runtime "${path}" .)
endforeach()
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path "${path}" REALPATH)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler's runtime ${dll} was not found")
    endif()
    list(APPEND runtime "${path}" .)
endforeach()
# Qt's Gui and Widgets packages bring their plugins' targets.
foreach(pair "QWindowsIntegrationPlugin;platforms" "QWindowsVistaStylePlugin;styles")
    list(GET pair 0 plugin)
    list(GET pair 1 folder)
    if(NOT TARGET Qt6::${plugin})
        message(FATAL_ERROR "This Qt has no ${plugin}")
    endif()
    get_target_property(path Qt6::${plugin} LOCATION)
    list(APPEND runtime "${path}" ${folder})
endforeach()

# Qt Test's DLL, for the tests alone: made in bin/ but not shipped.
set(test_runtime "")
if(QUORVANE_TESTS)
    get_target_property(test_runtime Qt6::Test LOCATION)
endif()

set(QUORVANE_RUNTIME_FILES "")
set(outputs "")
while(runtime OR test_runtime)
    if(runtime)
        list(POP_FRONT runtime path folder)
    else()
        set(path ${test_runtime})
        set(folder .)
        set(test_runtime "")
    endif()
    get_filename_component(name "${path}" NAME)
    if(folder STREQUAL ".")
        set(file ${name})
    else()
        set(file ${folder}/${name})
    endif()
    if(NOT name MATCHES "^Qt6Test")
        list(APPEND QUORVANE_RUNTIME_FILES ${file})
    endif()
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/${file}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/${folder}
                       COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${CMAKE_BINARY_DIR}/bin/${file} ${path}
                       DEPENDS ${path} VERBATIM)
    list(APPEND outputs ${CMAKE_BINARY_DIR}/bin/${file})
endwhile()
add_custom_target(quorvane_runtime ALL DEPENDS ${outputs} COMMENT "Runtime DLLs and plugins in bin/")
