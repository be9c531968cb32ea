# The framework's plug-in client code, mended where it fails hosts (see the patches in
# framework-mends/, one per framework major version). The packaged module is copied into the build
# folder and patched there, and the VST3 and LV2 wrappers compile from that copy; the framework
# itself is never changed. A patch that no longer applies stops the configuration, so that a
# framework update cannot silently drop a mend. Called with the plug-in's target, once its format
# targets exist.
set(BRULK_MENDED_MODULES "${CMAKE_BINARY_DIR}/framework-mends")

function(brulk_mend_plugin_client plugin)
    set(module juce_audio_plugin_client)
    set(original "${JUCE_MODULES_DIR}/${module}")

    file(STRINGS "${original}/${module}.h" version_line REGEX "^ *version: ")
    string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${version_line}")
    string(REGEX MATCH "^[0-9]+" major "${version}")
    set(patch_file "${PROJECT_SOURCE_DIR}/cmake/framework-mends/juce${major}-plugin-client.patch")
    if(NOT EXISTS "${patch_file}")
        message(FATAL_ERROR "No mend of the framework's plug-in client for JUCE ${version}: "
                            "write cmake/framework-mends/juce${major}-plugin-client.patch")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")

    # Patched in a scratch copy, then copied file by file where changed, so that configuring again
    # does not rebuild the wrappers.
    set(scratch "${CMAKE_BINARY_DIR}/framework-mends/scratch")
    set(mended_modules "${BRULK_MENDED_MODULES}")
    set(mended "${mended_modules}/${module}")
    file(REMOVE_RECURSE "${scratch}")
    file(COPY "${original}" DESTINATION "${scratch}")

    find_program(BRULK_PATCH_PROGRAM patch REQUIRED)
    execute_process(COMMAND "${BRULK_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -i "${patch_file}"
                    WORKING_DIRECTORY "${scratch}/${module}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${patch_file} no longer applies to JUCE ${version} (${original}); "
                            "the host-safety mends must be redone for this version:\n${output}")
    endif()

    file(GLOB_RECURSE files RELATIVE "${scratch}/${module}" "${scratch}/${module}/*")
    foreach(file IN LISTS files)
        configure_file("${scratch}/${module}/${file}" "${mended}/${file}" COPYONLY)
    endforeach()
    file(REMOVE_RECURSE "${scratch}")

    foreach(format VST3 LV2)
        if(NOT TARGET juce_audio_plugin_client_${format})
            continue()
        endif()
        get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
        string(REPLACE "${original}/" "${mended}/" mended_sources "${sources}")
        if(mended_sources STREQUAL sources)
            message(FATAL_ERROR "The ${format} wrapper no longer compiles from ${original}: the mends would not reach it")
        endif()
        set_target_properties(juce_audio_plugin_client_${format} PROPERTIES INTERFACE_SOURCES "${mended_sources}")

        # The module's own headers come from the copy too, whether a file includes them by a
        # relative or a module path: otherwise both copies would be included.
        if(TARGET ${plugin}_${format})
            target_include_directories(${plugin}_${format} BEFORE PRIVATE "${mended_modules}")
        endif()
    endforeach()
endfunction()
