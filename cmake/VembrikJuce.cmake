# The JUCE modules are compiled exactly once, into vembrik_juce. The plug-in
# formats, the tests and the tools all link this one static library.
add_library(vembrik_juce STATIC)

target_link_libraries(vembrik_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        PkgConfig::VEMBRIK_SYSTEM_LIBS)

# The standalone shell needs the device and utility modules; trees built only
# for tests leave them out.
if(VEMBRIK_BUILD_PLUGIN)
    target_link_libraries(vembrik_juce PRIVATE juce::juce_audio_devices juce::juce_audio_utils)
endif()

target_compile_definitions(vembrik_juce
    PUBLIC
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
    INTERFACE
        $<TARGET_PROPERTY:vembrik_juce,COMPILE_DEFINITIONS>)

target_include_directories(vembrik_juce
    INTERFACE
        $<TARGET_PROPERTY:vembrik_juce,INCLUDE_DIRECTORIES>)

set_target_properties(vembrik_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# JUCE's FLAC reader shifts negative samples left (defined from C++20 on, and
# what every compiler does); that one check stays off for the framework only.
if(VEMBRIK_SANITIZE MATCHES "undefined")
    target_compile_options(vembrik_juce PRIVATE -fno-sanitize=shift-base)
endif()
