/*
 * Drives `SampleBrowserNavigation` and its helper functions against a prepared test tree of
 * folders and audio files. A table of user steps (open, choose, back, up) is replayed on a fresh
 * navigator per case. The checks then cover the current folder, the four columns (column 3 holds
 * the open folder, with ancestors to its left), the highlighted rows and the back history. Further
 * tests check how folders are listed and sorted and which root folders each platform offers. They
 * also cover the start folder's fallbacks, the path menu for a deep chain, re-highlighting after
 * the listings are released, and the places menu.
 */
#include "BrowserTestTree.h"
#include "browser/SampleBrowserMenus.h"
#include "browser/SampleBrowserNavigation.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // What the user does, by the names the browser shows.
    struct Step
    {
        // `open` shows a folder directly, `choose` picks a row by its shown name, and `back` and
        // `up` call the navigator's own moves.
        enum Kind { open, choose, back, up } kind;
        juce::String name;      // folder to open (below the tree), or the row's name to choose
        // Steps act on the rightmost column unless a case names another one, as the
        // ancestor-column case does with column 1.
        int column = 3;
    };

    struct NavigationCase
    {
        const char* name;
        std::vector<Step> steps;
        juce::String folder;                          // browserFolder, below the tree
        std::vector<juce::String> rightColumns;       // folders of columns 3, 2, 1 (below the tree)
        std::vector<juce::String> highlighted;        // highlighted row names of columns 3, 2, 1 ("" for none)
        std::vector<juce::String> history;            // backHistory, oldest first
        std::vector<juce::String> lastColumnRows;     // rows of column 3, when given
    };

    // In the first case, opening `Drums/Kick` puts that folder in column 3, `Drums` in 2 and the
    // tree itself ("") in 1. Each column highlights the next folder down, and column 3 highlights
    // nothing. In the audio-file case, only column 3's folder is checked, because choosing a file
    // leaves the columns where they were.
    const NavigationCase navigationCases[] = {
        { "opening a folder shows it last with its ancestors to the left",
          { { Step::open, "Drums/Kick" } },
          "Drums/Kick", { "Drums/Kick", "Drums", "" }, { "", "Kick", "Drums" }, {},
          { "Room", "Kick.WAV", "kick_2.flac" } },

        { "choosing a folder opens it at once and remembers the way back",
          { { Step::open, "Drums" }, { Step::choose, "Snare" } },
          "Drums/Snare", { "Drums/Snare", "Drums", "" }, { "", "Snare", "Drums" }, { "Drums" },
          { "snare_v1.wav", "snare_v2.aiff" } },

        { "back returns without adding to the history",
          { { Step::open, "Drums" }, { Step::choose, "Snare" }, { Step::back, {} } },
          "Drums", { "Drums", "" }, { "", "Drums" }, {}, {} },

        { "choosing an audio file highlights it and keeps the folder",
          { { Step::open, "Drums/Kick" }, { Step::choose, "kick_2.flac" } },
          "Drums/Kick", { "Drums/Kick" }, { "kick_2.flac", "Kick" }, {}, {} },

        { "up opens the parent and remembers the child",
          { { Step::open, "Drums/Kick" }, { Step::up, {} } },
          "Drums", { "Drums", "" }, { "", "Drums" }, { "Drums/Kick" }, {} },

        { "choosing a folder in an ancestor column moves the chain there",
          { { Step::open, "Drums/Kick" }, { Step::choose, "Loops", 1 } },
          "Loops", { "Loops", "" }, { "", "Loops" }, { "Drums/Kick" }, {} },

        { "showing the same folder again adds nothing to the history",
          { { Step::open, "Drums" }, { Step::open, "Drums" } },
          "Drums", { "Drums" }, { "" }, {}, {} },

        { "a missing folder changes nothing",
          { { Step::open, "Drums" }, { Step::open, "Nowhere" } },
          "Drums", { "Drums" }, { "" }, {}, {} },
    };

    // Returns the first row in the column whose shown name matches, or -1 when no row does.
    int rowNamed (const SampleBrowserNavigation& nav, int column, const juce::String& name)
    {
        for (int row = 0; row < nav.rowCount (column); ++row)
            if (nav.entryAt (column, row)->name == name)
                return row;
        return -1;
    }
}

TEST (SampleBrowserNavigation, WalksTheTreeAsTheTableSays)
{
    BrowserTestTree tree;

    for (const auto& c : navigationCases)
    {
        SCOPED_TRACE (c.name);
        SampleBrowserNavigation nav;
        for (const auto& step : c.steps)
            switch (step.kind)
            {
                case Step::open:   nav.openDirectory (tree.at (step.name), true); break;
                case Step::back:   nav.goBack(); break;
                case Step::up:     nav.goUp(); break;
                case Step::choose:
                {
                    const auto row = rowNamed (nav, step.column, step.name);
                    // Stops this test rather than passing row -1 to `chooseColumnRow` when a name
                    // from the table is not listed.
                    ASSERT_GE (row, 0) << step.name;
                    nav.chooseColumnRow (step.column, row);
                    break;
                }
            }

        // Paths are compared relative to the tree, where "" stands for the tree's own folder.
        EXPECT_EQ (tree.relative (nav.browserFolder), c.folder);
        for (size_t i = 0; i < c.rightColumns.size(); ++i)
            EXPECT_EQ (tree.relative (nav.columnFolders[3 - i]), c.rightColumns[i]) << "column " << 3 - i;
        for (size_t i = 0; i < c.highlighted.size(); ++i)
        {
            const auto column = (int) (3 - i);
            // A row of -1 means nothing is highlighted and compares equal to "".
            const auto row = nav.columnSelectedRows[(size_t) column];
            EXPECT_EQ (row < 0 ? juce::String() : nav.entryAt (column, row)->name, c.highlighted[i]) << "column " << column;
        }

        std::vector<juce::String> history;
        for (const auto& f : nav.backHistory)
            history.push_back (tree.relative (f));
        EXPECT_EQ (history, c.history);

        // Only the cases that list column 3's rows check them.
        if (! c.lastColumnRows.empty())
        {
            std::vector<juce::String> rows;
            for (const auto& e : nav.columnEntries[3])
                rows.push_back (e.name);
            EXPECT_EQ (rows, c.lastColumnRows);
        }
    }
}

TEST (SampleBrowserNavigation, ListsFoldersThenAudioFilesWithoutHiddenNames)
{
    BrowserTestTree tree;
    // `Drums/Kick` holds the `Room` folder, `Kick.WAV`, `kick_2.flac`, `Kick.ogg`, `notes.txt` and
    // dot-named entries.
    const auto rows = listBrowserFolder (tree.at ("Drums/Kick"), BrowserPlatform::forThisMachine());

    // Folders first; Kick.ogg, notes.txt and the dot-names never appear.
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_TRUE (rows[0].isFolder);
    EXPECT_EQ (rows[0].name, "Room");
    EXPECT_EQ (rows[1].name, "Kick.WAV");
    EXPECT_EQ (rows[2].name, "kick_2.flac");
    EXPECT_FALSE (rows[1].isFolder);

    // A folder with nothing listable and a folder that does not exist both give an empty listing.
    EXPECT_TRUE (listBrowserFolder (tree.at ("Loops"), BrowserPlatform::forThisMachine()).empty());
    EXPECT_TRUE (listBrowserFolder (tree.at ("Nowhere"), BrowserPlatform::forThisMachine()).empty());
}

TEST (SampleBrowserNavigation, SortsByPathIgnoringCase)
{
    SampleFolder folder;
    for (const auto* name : { "b.wav", "A.wav", "c.WAV", "B2.mp3" })
        folder.writeBytes (name, juce::MemoryBlock ("x", 1));
    for (const auto* name : { "zeta", "Alpha", "beta" })
        folder.folder.getChildFile (name).createDirectory();

    std::vector<juce::String> names;
    for (const auto& e : listBrowserFolder (folder.folder, BrowserPlatform::forThisMachine()))
        names.push_back (e.name);
    // Folders come before files, and each group is sorted ignoring case. `b.wav` precedes `B2.mp3`
    // because '.' sorts before '2' once the case is ignored.
    const std::vector<juce::String> expected { "Alpha", "beta", "zeta", "A.wav", "b.wav", "B2.mp3", "c.WAV" };
    EXPECT_EQ (names, expected);
}

TEST (SampleBrowserNavigation, TheRootColumnOffersOnlyThePlatformsFolders)
{
    // A stand-in root holding every candidate folder, other folders and files.
    BrowserTestTree tree;
    // The fake root holds every folder any platform might offer, plus a folder (`etc`) and a file
    // that no platform lists.
    for (const auto* name : { "Applications", "Library", "System", "Users", "home", "media", "mnt", "etc" })
        tree.folder (juce::String ("fakeroot/") + name);
    tree.folder ("fakeroot/run/media/alice");
    tree.audio ("fakeroot/root.wav", 0.5f);

    struct Case { const char* name; BrowserPlatform platform; std::vector<juce::String> rows; };
    Case cases[] = {
        { "macOS", BrowserPlatform::macOSDesktop(), { "Applications", "Library", "System", "Users" } },
        { "Linux", BrowserPlatform::linuxDesktop ("alice"), { "home", "media", "mnt", "run/media/alice" } },
        { "Linux, a user without a run-media folder", BrowserPlatform::linuxDesktop ("bob"), { "home", "media", "mnt" } },
    };
    for (auto& c : cases)
    {
        // Points the platform at the fake root inside the tree, so the real root is never listed
        // here.
        c.platform.root = tree.at ("fakeroot");
        std::vector<juce::String> rows;
        for (const auto& e : listBrowserFolder (c.platform.root, c.platform))
        {
            EXPECT_TRUE (e.isFolder);
            // Each entry's file is the root's child by the shown name, including the nested
            // run-media path.
            EXPECT_EQ (e.file, c.platform.root.getChildFile (e.name)) << c.name;
            rows.push_back (e.name);
        }
        EXPECT_EQ (rows, c.rows) << c.name;
    }

    // On a root without any of them the column is empty.
    auto bare = BrowserPlatform::macOSDesktop();
    // `Loops` holds none of the macOS folders, so the root column lists nothing.
    bare.root = tree.at ("Loops");
    EXPECT_TRUE (listBrowserFolder (bare.root, bare).empty());
}

TEST (SampleBrowserNavigation, FirstOpeningStartsAtLastDirectoryElseAtTheRoot)
{
    BrowserTestTree tree;
    SampleBrowserNavigation nav;

    // An existing absolute directory is used as given. A missing, empty or relative path falls
    // back to "/".
    EXPECT_EQ (nav.startFolder (tree.at ("Drums/Snare").getFullPathName()), tree.at ("Drums/Snare"));
    EXPECT_EQ (nav.startFolder (tree.at ("Gone").getFullPathName()), juce::File ("/"));
    EXPECT_EQ (nav.startFolder ({}), juce::File ("/"));
    EXPECT_EQ (nav.startFolder ("relative/path"), juce::File ("/"));

    // At the root the first column is the root and lists the folders where
    // this system keeps and mounts audio, those that exist.
    ASSERT_TRUE (nav.openDirectory (juce::File ("/"), false));
    // At the root only column 0 holds a folder; columns 1 to 3 stay empty.
    EXPECT_EQ (nav.columnFolders[0], juce::File ("/"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (nav.columnFolders[(size_t) i], juce::File()) << i;

    std::vector<juce::String> expected;
    // The expectation is built from this machine's root folders that exist, so the test holds on
    // any system.
    for (const auto& relative : nav.getPlatform().rootFolders)
        if (juce::File ("/").getChildFile (relative).isDirectory())
            expected.push_back (relative);
    std::vector<juce::String> rows;
    for (const auto& e : nav.columnEntries[0])
        rows.push_back (e.name);
    EXPECT_EQ (rows, expected);
   #if JUCE_LINUX
    EXPECT_EQ (nav.getPlatform().rootDisplayName, "/");
    EXPECT_FALSE (nav.getPlatform().rootFolders.contains ("Applications"));
   #endif

    // Once a folder was shown, opening again returns to it.
    nav.openDirectory (tree.at ("Drums"), true);
    // Once a folder has been shown, `startFolder` returns it and ignores the path passed in.
    EXPECT_EQ (nav.startFolder (tree.at ("Drums/Snare").getFullPathName()), tree.at ("Drums"));
}

TEST (SampleBrowserNavigation, UpAtTheRootChangesNothing)
{
    SampleBrowserNavigation nav;
    ASSERT_TRUE (nav.openDirectory (juce::File ("/"), true));
    EXPECT_FALSE (nav.canGoUp());
    nav.goUp();
    EXPECT_EQ (nav.browserFolder, juce::File ("/"));
    EXPECT_TRUE (nav.backHistory.isEmpty());
    EXPECT_FALSE (nav.canGoBack());
}

TEST (SampleBrowserNavigation, SixLevelsDownShowsThreeAncestorsAndThePathMenuAllSeven)
{
    BrowserTestTree tree;
    auto folder = tree.root;
    // Adds nested `level` folders until the chain from the root counts seven entries, the root
    // plus six levels. A temporary folder that is already deeper makes the count overshoot, and
    // the test is skipped.
    while (folderChain (folder).size() < 7)
        folder = tree.folder (tree.relative (folder.getChildFile ("level")));
    if (folderChain (folder).size() != 7)
        GTEST_SKIP() << "the temporary folder lies more than six levels below the root: " << folder.getFullPathName();

    SampleBrowserNavigation nav;
    ASSERT_TRUE (nav.openDirectory (folder, false));
    const auto chain = nav.pathChain();
    ASSERT_EQ (chain.size(), 7);
    EXPECT_EQ (chain.getFirst(), juce::File ("/"));
    // The four columns show only the last four folders of the chain, `chain[3]` to `chain[6]`.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (nav.columnFolders[(size_t) i], chain[3 + i]) << "column " << i;

    // The menu lists the whole chain, root first, with the current folder ticked.
    const auto menu = buildPathMenu (chain, nav.browserFolder);
    juce::PopupMenu::MenuItemIterator items (menu);
    int index = 0;
    while (items.next())
    {
        const auto& item = items.getItem();
        // Menu IDs run consecutively from `firstPathMenuItemId`; the root shows as "/" and the
        // other entries by folder name.
        EXPECT_EQ (item.itemID, firstPathMenuItemId + index);
        EXPECT_EQ (item.text, index == 0 ? juce::String ("/") : chain[index].getFileName());
        EXPECT_EQ (item.isTicked, index == 6) << index;
        EXPECT_TRUE (item.isEnabled);
        ++index;
    }
    EXPECT_EQ (index, 7);
    // Item +2 maps to `chain[2]`. Item +7, one past the last entry, and an unrelated 99 both map
    // to an empty `File`.
    EXPECT_EQ (folderForPathMenuResult (firstPathMenuItemId + 2, chain), chain[2]);
    EXPECT_EQ (folderForPathMenuResult (firstPathMenuItemId + 7, chain), juce::File());
    EXPECT_EQ (folderForPathMenuResult (99, chain), juce::File());
}

TEST (SampleBrowserNavigation, ReopeningHighlightsTheLastChosenFile)
{
    BrowserTestTree tree;
    SampleBrowserNavigation nav;
    nav.openDirectory (tree.at ("Drums/Snare"), false);
    // Choosing a file row sets `focusedFile`, which outlives the listings.
    nav.chooseColumnRow (3, rowNamed (nav, 3, "snare_v2.aiff"));
    EXPECT_EQ (nav.focusedFile, tree.at ("Drums/Snare/snare_v2.aiff"));

    // Closing releases the listings but keeps where the browser stood.
    nav.releaseListings();
    EXPECT_TRUE (nav.columnEntries[3].empty());
    // Reopening at the last folder highlights the remembered file's row again.
    nav.openDirectory (nav.startFolder ({}), false);
    EXPECT_EQ (nav.columnSelectedRows[3], rowNamed (nav, 3, "snare_v2.aiff"));

    // A file that is gone is highlighted no more.
    tree.at ("Drums/Snare/snare_v2.aiff").deleteFile();
    nav.openDirectory (nav.startFolder ({}), false);
    // Once the file is deleted, reopening the folder highlights no row.
    EXPECT_EQ (nav.columnSelectedRows[3], -1);
}

TEST (SampleBrowserNavigation, PlacesMenuOffersOnlyExistingFolders)
{
    BrowserTestTree tree;
    auto platform = BrowserPlatform::linuxDesktop ("nobody-here");
    auto places = PlacesMenuFolders::find (tree.at ("Drums").getFullPathName(), platform);
    // The desktop is pointed at a folder that does not exist, and the volumes folder is left
    // empty, so neither should be offered.
    places.desktopFolder = tree.at ("NoDesktop");
    places.volumesFolder = juce::File();

    std::vector<std::pair<int, juce::String>> items;
    const auto menu = buildPlacesMenu (places);
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
        items.emplace_back (it.getItem().itemID, it.getItem().isSeparator ? juce::String ("--") : it.getItem().text);

    ASSERT_GE (items.size(), 4u);
    EXPECT_EQ (items[0], std::make_pair (1, juce::String ("Last loaded folder")));
    EXPECT_EQ (items[1].second, "--");
    EXPECT_EQ (items[2], std::make_pair (2, juce::String ("Home")));
    EXPECT_EQ (items.back(), std::make_pair (7, juce::String ("Root")));
    for (const auto& item : items)
        EXPECT_NE (item.first, 3) << "a missing desktop is not offered";
    // The last-loaded entry resolves to the path passed to `find`; ID 0 resolves to no folder.
    EXPECT_EQ (places.folderFor (PlacesMenuFolders::lastLoaded), tree.at ("Drums"));
    EXPECT_EQ (places.folderFor (0), juce::File());
}
