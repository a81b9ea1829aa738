#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace vembrik
{

// The per-user interface preference: one interface-scale preset shared by
// every instance in every host on the machine.
namespace UiSettings
{
    inline constexpr const char* presetKey = "uiScalePreset";
    inline constexpr int presetCount = 3;

    // "ui_settings.properties" in TARSIMO_DSP/Vembrik under the user's
    // application data folder; the folders are created when missing.
    juce::File getUiSettingsFile();

    // Tests point the settings at a folder of their own so they never touch
    // the real user's file; an empty File restores the real location.
    void overrideFolderForTests (const juce::File& folder);

    // The process-wide preset that every editor follows.
    std::atomic<int>& getSharedUiScalePresetIndex();

    int limitPreset (int index) noexcept;

    // A stored preset's text as a number limited to 0…2, read with the
    // parameter reader (the framework's wraps "-2147483649" round to the
    // largest preset); `fallback` for an empty text.
    int presetFromText (const juce::String& text, int fallback);

    // The stored preset, limited to 0…2, or `fallback` without a readable
    // file (also one far beyond anything written here, see XmlGuard.h).
    int readPreset (int fallback);

    // Stores the preset, saving at once when it changed.
    void writePreset (int index);

    // A command-line tool restores states and draws windows without being
    // the user's window: from this call on, presets stay in memory only.
    void keepUserFileUnchanged();
}

} // namespace vembrik
