#pragma once

#include "browser/BrowserPlatform.h"

#include <vector>

namespace vembrik
{

// One row of a browser column.
struct BrowserEntry
{
    juce::File file;
    juce::String name;          // what the row shows
    bool isFolder = false;
};

// The rows of the column that lists `folder`: its subfolders, then its
// supported audio files, each group sorted by full path ignoring case. Names
// starting with "." are never listed; the platform's root lists only its
// well-known folders and no files. An unreadable folder lists nothing.
std::vector<BrowserEntry> listBrowserFolder (const juce::File& folder, const BrowserPlatform& platform);

// The supported audio files directly inside `folder`, in the order the file
// system lists them, without names starting with ".".
juce::Array<juce::File> listSupportedFilesUnsorted (const juce::File& folder);

// `folder` and its ancestors, root first; stops at the first missing folder.
// The home folder alone when `folder` is not an existing folder.
juce::Array<juce::File> folderChain (const juce::File& folder);

// Folder identity as the browser sees it: full paths compared ignoring case.
bool isSameFolder (const juce::File& a, const juce::File& b);

// What a row or a menu item calls a folder or file: its name, or the
// platform's root name when the name is empty.
juce::String browserDisplayName (const juce::File& file, const BrowserPlatform& platform);

} // namespace vembrik
