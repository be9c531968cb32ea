# Where `cmake --install` puts each format (prefix /usr for the Debian package), and the package
# itself: CPack's DEB generator, runtime dependencies computed from the binaries.
include(GNUInstallDirs)

set(BRULK_PACKAGE_NAME brulk-bass)
set(BRULK_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/${BRULK_PACKAGE_NAME}")

get_target_property(vst3_bundle BrulkBass_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${vst3_bundle}" DESTINATION "${CMAKE_INSTALL_LIBDIR}/vst3" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<TARGET_FILE_DIR:BrulkBass_LV2>" DESTINATION "${CMAKE_INSTALL_LIBDIR}/lv2" USE_SOURCE_PERMISSIONS)
install(PROGRAMS "$<TARGET_FILE:BrulkBass_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME brulk-bass)
install(TARGETS brulk-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(BRULK_BUILD_PYTHON)
    # The Python module, where Debian's Python 3 finds the system's modules.
    install(DIRECTORY "${CMAKE_BINARY_DIR}/python/brulk" DESTINATION lib/python3/dist-packages
            PATTERN "__pycache__" EXCLUDE)
endif()
install(FILES packaging/brulk-bass.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES packaging/brulk-bass.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES packaging/copyright DESTINATION "${BRULK_DOC_DIR}")
# The system-wide VST3 preset folder on Linux, the factory presets side by side. (The LV2 presets
# are inside the LV2 bundle.)
install(DIRECTORY "${BRULK_VSTPRESETS_FOLDER}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/vst3/presets/Qorvandel/Brulk Bass")

# The bundles and the renamed application are copied rather than installed as targets, so an install
# that strips (the package's) strips them here.
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB_RECURSE plugins "${root}/lib/vst3/Brulk Bass.vst3/*.so" "${root}/lib/lv2/Brulk Bass.lv2/*.so"
                                  "${root}/lib/python3/dist-packages/brulk/*.so")
        foreach(binary IN LISTS plugins ITEMS "${root}/bin/brulk-bass")
            execute_process(COMMAND strip --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])

# The manual page of brulk-render, made from its --help; Debian's changelog, compressed as policy asks.
set(generated "${CMAKE_BINARY_DIR}/packaging")
add_custom_command(OUTPUT "${generated}/brulk-render.1.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}"
    COMMAND help2man --no-info --section 1 --name "play a MIDI file through the Brulk Bass instrument into a sound file"
            --output "${generated}/brulk-render.1" "$<TARGET_FILE:brulk-render>"
    COMMAND gzip -9nf "${generated}/brulk-render.1"
    DEPENDS brulk-render
    VERBATIM)
add_custom_command(OUTPUT "${generated}/changelog.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}"
    COMMAND sh -c "gzip -9nc < '${PROJECT_SOURCE_DIR}/packaging/changelog' > '${generated}/changelog.gz'"
    DEPENDS packaging/changelog
    VERBATIM)
add_custom_command(OUTPUT "${generated}/brulk-bass.1.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}"
    COMMAND sh -c "gzip -9nc < '${PROJECT_SOURCE_DIR}/packaging/brulk-bass.1' > '${generated}/brulk-bass.1.gz'"
    DEPENDS packaging/brulk-bass.1
    VERBATIM)
add_custom_target(brulk_package_documents ALL
    DEPENDS "${generated}/brulk-render.1.gz" "${generated}/brulk-bass.1.gz" "${generated}/changelog.gz")
install(FILES "${generated}/brulk-render.1.gz" "${generated}/brulk-bass.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${generated}/changelog.gz" DESTINATION "${BRULK_DOC_DIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${BRULK_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Qorvandel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "raw, gritty bass synthesizer (VST3, LV2 and standalone)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Qorvandel <packages@qorvandel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(BRULK_BUILD_PYTHON)
    # The module is built for one Python version, and returns NumPy arrays; its Dask part wants Dask.
    math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), python3-numpy")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS python3-distributed)
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brulk Bass is a software bass synthesizer: two oscillators with
sub-oscillators one octave down, noise, a 24 dB ladder low-pass filter with
drive, glide, poly and mono voicing, an LFO and a character stage that drifts,
saturates and grinds. It comes as VST3 and LV2 instrument plug-ins for music
hosts and as a standalone application to play from a MIDI keyboard, with
factory presets, and with brulk-render, which plays MIDI files through it into
WAV files, also in batches of many jobs, and the Python module brulk, which
renders into NumPy arrays, on one machine or across a Dask cluster.")
include(CPack)
