/*
 * Keeps the interface-scale preset in a per-user properties file and in a process-wide atomic. The
 * file passes the XML size and nesting check before the properties parser sees it. Writes stop for
 * good once keepUserFileUnchanged is called, and tests can redirect the folder beforehand.
 */
#include "core/UiSettings.h"

#include "core/Parameters.h"
#include "core/XmlGuard.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vembrik::UiSettings
{

namespace
{
    juce::File& folderOverride()
    {
        // A function-local static, so it is built on first use whatever the order of other
        // globals. An empty File means no override.
        static juce::File folder;
        return folder;
    }

    std::atomic<bool> userFileKept { false };

    juce::PropertiesFile::Options defaultOptions()
    {
        return {};   // XML storage, 3000 ms save delay, case-sensitive keys, per user
    }
}

void overrideFolderForTests (const juce::File& folder)
{
    folderOverride() = folder;
}

juce::File getUiSettingsFile()
{
    const auto base = folderOverride() != juce::File()
                          ? folderOverride()
                          : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto folder = base.getChildFile ("TARSIMO_DSP").getChildFile ("Vembrik");
    folder.createDirectory();   // a failure shows later as an unreadable or unwritable file
    return folder.getChildFile ("ui_settings.properties");
}

std::atomic<int>& getSharedUiScalePresetIndex()
{
    static std::atomic<int> sharedUiScalePresetIndex { 0 };
    return sharedUiScalePresetIndex;
}

int limitPreset (int index) noexcept
{
    return juce::jlimit (0, presetCount - 1, index);
}

int presetFromText (const juce::String& text, int fallback)
{
    if (text.trim().isEmpty())
        return limitPreset (fallback);
    const auto value = readLeadingNumber (text);
    // Zero or negative readings give 0, and the rest are truncated and limited. For example, a
    // reading of 1.7 gives 1, and one of 1e9 is first cut to 3, then limited to 2.
    return value <= 0.0 ? 0 : limitPreset ((int) std::min (value, (double) presetCount));
}

int readPreset (int fallback)
{
    const auto file = getUiSettingsFile();
    // An oversized or over-nested file never reaches the properties parser; the fallback is
    // returned instead.
    if (! file.existsAsFile() || ! isWithinXmlLimits (file))
        return fallback;

    juce::PropertiesFile properties (file, defaultOptions());
    return presetFromText (properties.getValue (presetKey), fallback);
}

void keepUserFileUnchanged()
{
    userFileKept = true;
}

void writePreset (int index)
{
    if (userFileKept)
        return;

    // A file past the limits is not ours and would crash the reader: it is
    // replaced, as a malformed one is.
    const auto file = getUiSettingsFile();
    if (file.existsAsFile() && ! isWithinXmlLimits (file))
        file.deleteFile();

    juce::PropertiesFile properties (file, defaultOptions());
    properties.setValue (presetKey, index);
    // Saves only when setValue changed something, so an unchanged preset does not rewrite the
    // file.
    if (properties.needsToBeSaved())
        properties.save();
}

} // namespace vembrik::UiSettings
