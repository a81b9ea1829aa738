#include "browser/FolderListing.h"

#include "samples/SampleFiles.h"

#include <algorithm>
#include <cstring>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <dirent.h>
#endif

namespace vembrik
{

namespace
{
    [[maybe_unused]] bool isHiddenName (const juce::String& name)
    {
        return name.startsWithChar ('.');
    }

    enum class ChildKind { folder, supportedFile, other };

    // Calls `visit (file, name, kind)` for every direct child of `folder`
    // whose name does not start with ".", in the order the file system
    // lists them. Where the directory entry tells a folder from a regular
    // file, no file is looked at on disk: the framework's iterator asks the
    // disk several questions per entry, which made a folder of 5 000 files
    // take longer to list than a user waits for a click.
    template <typename Visit>
    void forEachVisibleChild (const juce::File& folder, Visit&& visit)
    {
       #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        auto* dir = opendir (folder.getFullPathName().toRawUTF8());
        if (dir == nullptr)
            return;
        while (const auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            auto name = juce::String (juce::CharPointer_UTF8 (entry->d_name));
            auto file = folder.getChildFile (name);
            auto kind = ChildKind::other;
            if (entry->d_type == DT_DIR)
                kind = ChildKind::folder;
            else if (entry->d_type == DT_REG)
                kind = hasSupportedSampleExtension (file) ? ChildKind::supportedFile : ChildKind::other;
            else if (file.isDirectory())        // a link, or a file system that does not say
                kind = ChildKind::folder;
            else if (isSupportedSampleFile (file))
                kind = ChildKind::supportedFile;
            visit (std::move (file), std::move (name), kind);
        }
        closedir (dir);
       #else
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            auto file = entry.getFile();
            auto name = file.getFileName();
            if (isHiddenName (name))
                continue;
            const auto kind = entry.isDirectory() ? ChildKind::folder
                                                  : (isSupportedSampleFile (file) ? ChildKind::supportedFile : ChildKind::other);
            visit (std::move (file), std::move (name), kind);
        }
       #endif
    }

    // Rows are ordered by full path ignoring case. They share their folder,
    // so the names alone decide; each name's case is folded once, and the
    // folded UTF-8 bytes compare in code-point order.
    void sortByPathIgnoringCase (std::vector<BrowserEntry>& entries)
    {
        std::vector<std::pair<juce::String, size_t>> keys;
        keys.reserve (entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            keys.emplace_back (entries[i].name.toLowerCase(), i);
        std::sort (keys.begin(), keys.end(), [] (const auto& a, const auto& b)
        {
            const auto order = std::strcmp (a.first.toRawUTF8(), b.first.toRawUTF8());
            return order != 0 ? order < 0 : a.second < b.second;
        });

        std::vector<BrowserEntry> sorted;
        sorted.reserve (entries.size());
        for (const auto& key : keys)
            sorted.push_back (std::move (entries[key.second]));
        entries = std::move (sorted);
    }
}

std::vector<BrowserEntry> listBrowserFolder (const juce::File& folder, const BrowserPlatform& platform)
{
    std::vector<BrowserEntry> folders, files;

    if (platform.isRoot (folder))
    {
        for (const auto& relative : platform.rootFolders)
        {
            const auto child = platform.root.getChildFile (relative);
            if (child.isDirectory())
                folders.push_back ({ child, relative, true });
        }
        return folders;
    }

    forEachVisibleChild (folder, [&] (juce::File file, juce::String name, ChildKind kind)
    {
        if (kind == ChildKind::folder)
            folders.push_back ({ std::move (file), std::move (name), true });
        else if (kind == ChildKind::supportedFile)
            files.push_back ({ std::move (file), std::move (name), false });
    });

    sortByPathIgnoringCase (folders);
    sortByPathIgnoringCase (files);
    folders.reserve (folders.size() + files.size());
    std::move (files.begin(), files.end(), std::back_inserter (folders));
    return folders;
}

juce::Array<juce::File> listSupportedFilesUnsorted (const juce::File& folder)
{
    juce::Array<juce::File> found;
    forEachVisibleChild (folder, [&] (juce::File file, juce::String, ChildKind kind)
    {
        if (kind == ChildKind::supportedFile)
            found.add (std::move (file));
    });
    return found;
}

juce::Array<juce::File> folderChain (const juce::File& folder)
{
    juce::Array<juce::File> chain;
    auto current = folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    while (current.isDirectory())
    {
        chain.insert (0, current);
        const auto parent = current.getParentDirectory();
        if (isSameFolder (parent, current))
            break;
        current = parent;
    }
    if (chain.isEmpty())
        chain.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    return chain;
}

bool isSameFolder (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}

juce::String browserDisplayName (const juce::File& file, const BrowserPlatform& platform)
{
    const auto name = file.getFileName();
    return name.isEmpty() ? platform.rootDisplayName : name;
}

} // namespace vembrik
