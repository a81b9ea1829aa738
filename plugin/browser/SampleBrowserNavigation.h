#pragma once

#include "browser/FolderListing.h"

#include <array>
#include <vector>

namespace vembrik
{

// Where the sample browser stands: the folder it shows, the four columns
// that list it and its nearest ancestors, their highlighted rows, the file
// last chosen, and the way back. Plain data and rules, no window: the editor
// mirrors it into its list boxes.
class SampleBrowserNavigation
{
public:
    static constexpr int columnCount = 4;
    static constexpr int binListIndex = -1;     // `activeList` when the BIN was used last

    explicit SampleBrowserNavigation (BrowserPlatform platform = BrowserPlatform::forThisMachine());

    const BrowserPlatform& getPlatform() const noexcept  { return platform; }

    // Where an opening starts: the folder shown last, else `lastDirectory`,
    // else the root (the home folder on a system without one).
    juce::File startFolder (const juce::String& lastDirectory) const;

    // Shows `folder` in the last filled column with its ancestors to the
    // left; remembers the folder shown before when `addToHistory` and it
    // changed. Nothing happens (false) unless it is an existing folder.
    bool openDirectory (const juce::File& folder, bool addToHistory);

    enum class RowChoice { none, folderOpened, audioFileChosen };

    // A row chosen in column 0…3, by the mouse or the arrow keys: a folder
    // opens at once, a supported audio file becomes `focusedFile`.
    RowChoice chooseColumnRow (int column, int row);

    bool goBack();          // true when a folder was shown
    bool goUp();            // at the root nothing changes

    bool canGoBack() const noexcept                       { return ! backHistory.isEmpty(); }
    bool canGoUp() const;

    // The current folder and all its ancestors, root first (the path menu);
    // empty when the current folder no longer exists.
    juce::Array<juce::File> pathChain() const;

    // The column whose folder is the current folder, -1 when none.
    int currentFolderColumn() const;

    const BrowserEntry* entryAt (int column, int row) const;
    int rowCount (int column) const;

    // After the browser faded out: the listings and the history go, the
    // folders, the selections and the chosen file stay.
    void releaseListings();
    void clearHistory();

    juce::File browserFolder;
    std::array<juce::File, columnCount> columnFolders;
    std::array<std::vector<BrowserEntry>, columnCount> columnEntries;
    std::array<int, columnCount> columnSelectedRows { { -1, -1, -1, -1 } };
    int activeList = 0;
    juce::File focusedFile;
    juce::Array<juce::File> backHistory;
    bool autoPreview = true;

private:
    BrowserPlatform platform;
};

} // namespace vembrik
