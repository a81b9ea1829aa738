#pragma once

#include "browser/BrowserPlatform.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik
{

// The quick locations the PLACES menu offers, found when it opens. Each is
// offered only while it exists as a folder.
struct PlacesMenuFolders
{
    enum ItemId { lastLoaded = 1, home, desktop, downloads, documents, volumes, root };

    juce::File last, homeFolder, desktopFolder, downloadsFolder, documentsFolder, volumesFolder, rootFolder;

    static PlacesMenuFolders find (const juce::String& lastDirectory, const BrowserPlatform& platform);

    // The folder of a chosen item; empty for 0 (dismissed) or an unknown id.
    juce::File folderFor (int itemId) const;
};

juce::PopupMenu buildPlacesMenu (const PlacesMenuFolders& places);

// The path menu lists `chain` (root first) as items 100, 101, …, with the
// current folder ticked.
inline constexpr int firstPathMenuItemId = 100;

juce::PopupMenu buildPathMenu (const juce::Array<juce::File>& chain, const juce::File& currentFolder);

// The folder of a chosen path item; empty for a result below 100 or past the chain.
juce::File folderForPathMenuResult (int result, const juce::Array<juce::File>& chain);

} // namespace vembrik
