# The JUCE modules are compiled exactly once, into two static libraries that
# follow the project's layers:
#   vembrik_juce_audio  the modules without a window: core, events, data
#                       structures, audio basics and formats, dsp. The engine
#                       links only this one.
#   vembrik_juce_gui    on top of it, the processor and window modules: audio
#                       processors (which needs gui_basics), graphics, gui
#                       basics and extra; with the plug-in formats also the
#                       audio devices and utilities of the standalone shell.
include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)

# A JUCE module's target carries its sources and links the modules it needs,
# whose sources would come along with them. So each library here compiles
# the sources of its own modules only, taken off the module targets, which
# keep their usage requirements. A consumer compiles JUCE's headers with
# exactly the definitions and include paths the modules were compiled with.
function(vembrik_add_juce_library name)
    add_library(${name} STATIC)
    foreach(module IN LISTS ARGN)
        get_target_property(sources ${module} INTERFACE_SOURCES)
        target_sources(${name} PRIVATE ${sources})
        set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
        target_link_libraries(${name} PRIVATE juce::${module})
    endforeach()
    target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
    # JUCE's FLAC reader shifts negative samples left (defined from C++20 on,
    # and what every compiler does); that one check stays off for the framework.
    if(VEMBRIK_SANITIZE MATCHES "undefined")
        target_compile_options(${name} PRIVATE -fno-sanitize=shift-base)
    endif()
endfunction()

vembrik_add_juce_library(vembrik_juce_audio
    juce_core
    juce_events
    juce_data_structures
    juce_audio_basics
    juce_audio_formats
    juce_dsp)
target_link_libraries(vembrik_juce_audio PUBLIC
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags
    PkgConfig::VEMBRIK_SYSTEM_LIBS)
# One configuration for every module of both libraries: some settings change
# what a module below declares (modal loops add to the message manager).
target_compile_definitions(vembrik_juce_audio PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # MP3 files are decoded through libmpg123 (samples/Mp3FileReader).
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    # The host tests load the built VST3 through JUCE's own hosting.
    JUCE_PLUGINHOST_VST3=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    # The standalone speaks JACK as well as ALSA; JUCE loads libjack when it
    # looks for devices, so machines without JACK still run it.
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="Vembrik")

set(VEMBRIK_JUCE_GUI_MODULES
    juce_audio_processors
    juce_graphics
    juce_gui_basics
    juce_gui_extra)
# The standalone shell needs the device and utility modules; trees built only
# for tests leave them out.
if(VEMBRIK_BUILD_PLUGIN)
    list(APPEND VEMBRIK_JUCE_GUI_MODULES juce_audio_devices juce_audio_utils)
endif()
vembrik_add_juce_library(vembrik_juce_gui ${VEMBRIK_JUCE_GUI_MODULES})
target_link_libraries(vembrik_juce_gui PUBLIC vembrik_juce_audio)
