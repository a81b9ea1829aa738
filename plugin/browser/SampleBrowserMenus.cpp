/*
 * Builds the PLACES and path popup menus and maps their results back to folders. PlacesMenuFolders
 * gathers the candidate folders, and the places menu lists only those that exist as directories.
 * The path menu numbers the chain's folders from firstPathMenuItemId up. folderFor and
 * folderForPathMenuResult turn a chosen id back into a folder, and give an empty File for anything
 * else.
 */
#include "browser/SampleBrowserMenus.h"

#include "browser/FolderListing.h"

namespace vembrik
{

PlacesMenuFolders PlacesMenuFolders::find (const juce::String& lastDirectory, const BrowserPlatform& platform)
{
    PlacesMenuFolders p;
    // A relative or empty last directory leaves last empty, so its menu item is left out.
    if (juce::File::isAbsolutePath (lastDirectory))
        p.last = juce::File (lastDirectory);
    p.homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    p.desktopFolder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // Downloads is taken as a child of the home folder, not from a special location.
    p.downloadsFolder = p.homeFolder.getChildFile ("Downloads");
    p.documentsFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    p.volumesFolder = platform.volumesFolder();
    p.rootFolder = platform.root;
    return p;
}

juce::File PlacesMenuFolders::folderFor (int itemId) const
{
    switch (itemId)
    {
        case lastLoaded: return last;
        case home:       return homeFolder;
        case desktop:    return desktopFolder;
        case downloads:  return downloadsFolder;
        case documents:  return documentsFolder;
        case volumes:    return volumesFolder;
        case root:       return rootFolder;
        default:         return {};
    }
}

juce::PopupMenu buildPlacesMenu (const PlacesMenuFolders& places)
{
    juce::PopupMenu menu;
    const auto addIfPresent = [&] (int id, const char* text)
    {
        if (places.folderFor (id).isDirectory())
            menu.addItem (id, text);
    };

    addIfPresent (PlacesMenuFolders::lastLoaded, "Last loaded folder");
    // The separator after the last-loaded item is only added when that item is present.
    if (places.last.isDirectory())
        menu.addSeparator();
    addIfPresent (PlacesMenuFolders::home, "Home");
    addIfPresent (PlacesMenuFolders::desktop, "Desktop");
    addIfPresent (PlacesMenuFolders::downloads, "Downloads");
    addIfPresent (PlacesMenuFolders::documents, "Documents");
    menu.addSeparator();
    addIfPresent (PlacesMenuFolders::volumes, "Volumes");
    addIfPresent (PlacesMenuFolders::root, "Root");
    return menu;
}

juce::PopupMenu buildPathMenu (const juce::Array<juce::File>& chain, const juce::File& currentFolder)
{
    juce::PopupMenu menu;
    for (int i = 0; i < chain.size(); ++i)
    {
        const auto& folder = chain.getReference (i);
        auto text = folder.getFileName();
        // A root folder has no file name, so its full path is used, and "/" if that is empty too.
        if (text.isEmpty())
            text = folder.getFullPathName();
        if (text.isEmpty())
            text = "/";
        // The item is ticked when it is the folder currently being browsed.
        menu.addItem (firstPathMenuItemId + i, text, true, isSameFolder (folder, currentFolder));
    }
    return menu;
}

juce::File folderForPathMenuResult (int result, const juce::Array<juce::File>& chain)
{
    const auto index = result - firstPathMenuItemId;
    // Example: result 102 gives chain[2]. The first check keeps the index from being negative.
    return result >= firstPathMenuItemId && index < chain.size() ? chain[index] : juce::File();
}

} // namespace vembrik
