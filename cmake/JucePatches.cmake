# Faults of Debian's JUCE 7.0.5 that the project's build mends. A patch in
# cmake/patches is applied to a copy of the module it touches, made in the
# build tree, and the JUCE targets that compile that module's sources are
# pointed at the copy. The installed framework stays untouched, and every
# module is still compiled exactly once.
find_program(VEMBRIK_PATCH_PROGRAM patch REQUIRED)

set(VEMBRIK_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")

# vembrik_patch_juce_module(MODULE PATCHES patch... TARGETS target...)
# Copies MODULE afresh whenever one of its patches changes, applies them in
# order (paths in them start with the module's folder) and makes TARGETS
# compile the copy.
function(vembrik_patch_juce_module module)
    cmake_parse_arguments(arg "" "" "PATCHES;TARGETS" ${ARGN})
    set(original "${JUCE_MODULES_DIR}/${module}")
    set(copy "${VEMBRIK_PATCHED_JUCE_DIR}/${module}")
    set(stamp "${VEMBRIK_PATCHED_JUCE_DIR}/${module}.stamp")

    set(patch_files "")
    set(hashes "")
    foreach(patch IN LISTS arg_PATCHES)
        set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/patches/${patch}")
        list(APPEND patch_files "${patch_file}")
        file(SHA256 "${patch_file}" hash)
        string(APPEND hashes "${patch} ${hash}\n")
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_files})

    # Copying again only when a patch changed keeps the copy's time stamps,
    # so a reconfigure does not rebuild the module.
    set(applied "")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" applied)
    endif()
    if(NOT applied STREQUAL hashes OR NOT EXISTS "${copy}")
        file(REMOVE_RECURSE "${copy}" "${stamp}")
        file(COPY "${original}" DESTINATION "${VEMBRIK_PATCHED_JUCE_DIR}")
        foreach(patch_file IN LISTS patch_files)
            execute_process(
                COMMAND "${VEMBRIK_PATCH_PROGRAM}" -p1 --forward --batch --quiet -i "${patch_file}"
                WORKING_DIRECTORY "${VEMBRIK_PATCHED_JUCE_DIR}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${copy}")
                message(FATAL_ERROR "${patch_file} does not apply to ${original}:\n${output}")
            endif()
        endforeach()
        file(WRITE "${stamp}" "${hashes}")
    endif()

    foreach(target IN LISTS arg_TARGETS)
        get_target_property(sources ${target} INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^${original}/" "${copy}/")
        set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES ${sources})
    endforeach()
endfunction()

# The LV2 wrapper: hosts may leave the optional sidechain ports unconnected,
# and hosts find the plug-in's version in the bundle's manifest. The
# standalone shell: a hostile settings file, and input muting that only the
# shell's own "0" turns off.
vembrik_patch_juce_module(juce_audio_plugin_client
    PATCHES lv2-unconnected-ports.patch lv2-manifest-version.patch standalone-guarded-settings.patch
    TARGETS juce_audio_plugin_client_LV2 juce_audio_plugin_client_VST3
            juce_audio_plugin_client_Standalone juce_audio_plugin_client_utils)

# The ALSA device: a stereo capture device under a mono input, and closing
# the device while its thread still writes, must not crash the standalone.
vembrik_patch_juce_module(juce_audio_devices
    PATCHES alsa-active-input-channels.patch alsa-close-under-io-thread.patch
    TARGETS juce_audio_devices)
