#pragma once

#include <juce_core/juce_core.h>

namespace vembrik
{

// How the desktop's file system looks to the sample browser: the root's
// display name, the folders its root column offers, and where removable media
// appear. macOS and Linux differ; both layouts exist on every platform so
// each can be exercised anywhere, and `forThisMachine` picks the native one.
struct BrowserPlatform
{
    juce::File root { "/" };
    juce::String rootDisplayName;           // shown for the root, whose own name is empty

    // Folders offered by the root column, as paths below the root, in order;
    // the row shows this path. Those that do not exist are left out.
    juce::StringArray rootFolders;

    // Where removable media are mounted, most specific first; the first that
    // exists is the "Volumes" place.
    juce::Array<juce::File> volumesCandidates;

    static BrowserPlatform macOSDesktop();
    // `userName` names the user's own mount folder under /run/media and /media.
    static BrowserPlatform linuxDesktop (const juce::String& userName);
    static BrowserPlatform forThisMachine();

    bool isRoot (const juce::File& folder) const;
    juce::File volumesFolder() const;       // empty when none exists
};

} // namespace vembrik
