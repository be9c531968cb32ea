# Build settings shared by the plug-in and everything that links its code.

# The framework features the instrument does not use stay out of every build.
set(BRULK_JUCE_DEFINITIONS
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    # The standalone application offers JACK beside ALSA where a JACK server runs.
    JUCE_JACK=1)

# The synthesis must give the same samples on every machine and compiler: no fast-math,
# no fused multiply-add contraction.
add_library(brulk_exact_float INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
    target_compile_options(brulk_exact_float INTERFACE -ffp-contract=off -fno-fast-math)
elseif(MSVC)
    target_compile_options(brulk_exact_float INTERFACE /fp:precise)
endif()

# Compiles a target's sources against the plug-in's headers and the framework's, configured as the
# plug-in configures it, without linking any of its code.
function(brulk_use_plugin_headers target)
    target_include_directories(${target} PRIVATE
        "${PROJECT_SOURCE_DIR}/src"
        $<TARGET_PROPERTY:BrulkBass,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:BrulkBass,COMPILE_DEFINITIONS>)
endfunction()

# Lets a test or tool use the plug-in's compiled code (the shared-code library of the
# plug-in target) with the same framework configuration, without compiling the framework again.
function(brulk_link_plugin_code target)
    target_link_libraries(${target} PRIVATE BrulkBass)
    brulk_use_plugin_headers(${target})
endfunction()

# The framework's module sources, and our mended copy of its plug-in client, compile inside each
# target that uses them, under that target's warning flags. Their warnings are the framework's own: a
# build shows none of them, while our own sources keep every warning. Called once every directory of
# the build has been added.
function(brulk_quiet_framework_sources)
    set(framework_sources)
    foreach(folder IN ITEMS "${JUCE_MODULES_DIR}" "${BRULK_MENDED_MODULES}")
        file(GLOB_RECURSE sources "${folder}/*.cpp" "${folder}/*.c" "${folder}/*.mm")
        list(APPEND framework_sources ${sources})
    endforeach()

    set(directories "${PROJECT_SOURCE_DIR}")
    set(unvisited "${PROJECT_SOURCE_DIR}")
    while(unvisited)
        list(POP_FRONT unvisited directory)
        get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${subdirectories})
        list(APPEND unvisited ${subdirectories})
    endwhile()

    set_source_files_properties(${framework_sources} DIRECTORY ${directories} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
