/*
 * Exercises the staging list (`SampleBin`) and the button availability worked out from it. Each
 * test builds a fresh `BrowserTestTree` of sample files, stages files into a new bin and checks
 * its order, returned indices and remembered row (`selectedRow`). The last test also drives
 * `SampleBrowserNavigation`, because `computeBrowserAvailability` reads the browser's columns and
 * the bin together. Two helpers turn a bin into comparable names and a row list into a selection.
 */
#include "BrowserTestTree.h"
#include "browser/SampleBin.h"
#include "browser/SampleBrowserNavigation.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // Collects names in the bin's own order, so a comparison checks the order as well as which
    // files are there.
    std::vector<juce::String> namesIn (const SampleBin& bin)
    {
        std::vector<juce::String> names;
        for (const auto& f : bin.getFiles())
            names.push_back (f.getFileName());
        return names;
    }

    // Each index becomes its own half-open range {r, r + 1}, which covers r alone: rows ({ 1, 3 })
    // selects 1 and 3 but not 2.
    juce::SparseSet<int> rows (std::initializer_list<int> list)
    {
        juce::SparseSet<int> set;
        for (auto r : list)
            set.addRange ({ r, r + 1 });
        return set;
    }
}

TEST (SampleBin, RefillKeepsExistingFilesInOrderOnce)
{
    BrowserTestTree tree;
    SampleBin bin;
    // Row 5 lies past the two files the refill keeps, so the test can show that it is pulled back
    // to the last row, index 1.
    bin.selectedRow = 5;
    // Of these six paths only two survive: the existing snare and kick files, in the order first
    // given. The second snare is dropped as a duplicate, and the folder, `deleted.wav` and the
    // relative path are dropped too.
    bin.refillFromLoaded ({ tree.at ("Drums/Snare/snare_v2.aiff").getFullPathName(),
                            tree.at ("Drums/Kick/Kick.WAV").getFullPathName(),
                            tree.at ("Drums/Kick/deleted.wav").getFullPathName(),
                            tree.at ("Drums/Kick").getFullPathName(),
                            tree.at ("Drums/Snare/snare_v2.aiff").getFullPathName(),
                            "not/a/path.wav" });
    EXPECT_EQ (namesIn (bin), (std::vector<juce::String> { "snare_v2.aiff", "Kick.WAV" }));
    EXPECT_EQ (bin.selectedRow, 1) << "the remembered row stays inside the BIN";

    // An empty refill empties the bin and clears the remembered row to -1.
    bin.refillFromLoaded ({});
    EXPECT_TRUE (bin.isEmpty());
    EXPECT_EQ (bin.selectedRow, -1);
}

TEST (SampleBin, AddingNeverDuplicates)
{
    BrowserTestTree tree;
    SampleBin bin;
    const auto kick = tree.at ("Drums/Kick/Kick.WAV");
    // `append` returns the index the file landed at, or -1 when the file is already staged;
    // `indexOf` still finds it at 0.
    EXPECT_EQ (bin.append (kick), 0);
    EXPECT_EQ (bin.append (kick), -1);
    EXPECT_EQ (bin.indexOf (kick), 0);

    // ADD ALL: the folder's audio files, in the file system's order, once.
    EXPECT_EQ (bin.addAll (tree.at ("Drums/Kick")), 1) << "the first file actually added";
    // A size of 2 shows that nothing else in the folder was staged besides its two audio files.
    EXPECT_EQ (bin.size(), 2);
    EXPECT_TRUE (bin.contains (tree.at ("Drums/Kick/kick_2.flac")));
    // A second pass over the same folder and a missing folder both add nothing and return -1.
    EXPECT_EQ (bin.addAll (tree.at ("Drums/Kick")), -1);
    EXPECT_EQ (bin.addAll (tree.at ("Gone")), -1);
    EXPECT_EQ (bin.size(), 2);

    // Dropped files, with a duplicate among them.
    const auto snare = tree.at ("Drums/Snare/snare_v1.wav");
    // The return value is the index of the first file added, not a count. The kick is skipped, the
    // snare lands at 2, and its repeat is ignored, giving size 3.
    EXPECT_EQ (bin.addFiles ({ kick, snare, snare }), 2);
    EXPECT_EQ (bin.size(), 3);
}

TEST (SampleBin, AddSelectedTakesTheColumnsSelectionElseTheChosenFile)
{
    BrowserTestTree tree;
    SampleBrowserNavigation nav;
    nav.openDirectory (tree.at ("Drums/Kick"), false);
    // Column 3 is the rightmost column, which lists the opened folder.
    const auto& column = nav.columnEntries[3];      // Room/, Kick.WAV, kick_2.flac

    SampleBin bin;
    // The selection includes row 0, the `Room` folder. Only the two audio files are staged, and
    // the call reports that something was added.
    EXPECT_TRUE (bin.addSelected (&column, rows ({ 0, 1, 2 }), {}));
    EXPECT_EQ (namesIn (bin), (std::vector<juce::String> { "Kick.WAV", "kick_2.flac" })) << "folders are not staged";

    // Everything selected is staged already: the chosen file is the fallback.
    const auto snare = tree.at ("Drums/Snare/snare_v1.wav");
    // Row 1 is `Kick.WAV`, already staged, so the chosen snare file is staged instead and the bin
    // grows to 3.
    EXPECT_TRUE (bin.addSelected (&column, rows ({ 1 }), snare));
    EXPECT_EQ (bin.size(), 3);
    // With both the selected row and the fallback already staged, nothing is added and the call
    // returns false.
    EXPECT_FALSE (bin.addSelected (&column, rows ({ 1 }), snare));
    // With no column and no selection, only the chosen file could be staged; for `Kick.ogg` the
    // call returns false.
    EXPECT_FALSE (bin.addSelected (nullptr, {}, tree.at ("Drums/Kick/Kick.ogg")));
}

TEST (SampleBin, RemoveTakesTheSelectionElseTheRememberedRow)
{
    BrowserTestTree tree;
    struct Case
    {
        const char* name;
        std::initializer_list<int> selected;
        int remembered;
        std::vector<int> left;          // which of the five files stay
        // The remembered row expected after the removal.
        int rememberedAfter;
    };
    // For example, removing rows 1 and 3 of five keeps 0, 2 and 4 and leaves the remembered row at
    // 1. With no selection, remembered row 2 is removed itself and the index 2 stays. Removing
    // every row leaves -1.
    const Case cases[] = {
        { "rows 1 and 3 of five",        { 1, 3 }, -1, { 0, 2, 4 }, 1 },
        { "the last row",                { 4 },    -1, { 0, 1, 2, 3 }, 3 },
        { "no selection: remembered row", {},       2, { 0, 1, 3, 4 }, 2 },
        { "nothing selected or remembered", {},     -1, { 0, 1, 2, 3, 4 }, -1 },
        { "every row",                   { 0, 1, 2, 3, 4 }, 0, {}, -1 },
    };

    juce::Array<juce::File> five;
    for (int i = 0; i < 5; ++i)
        five.add (tree.audio ("Five/f" + juce::String (i) + ".wav", 0.1f));

    for (const auto& c : cases)
    {
        // A fresh bin per case keeps one case's removals out of the next.
        SampleBin bin;
        bin.addFiles (five);
        bin.selectedRow = c.remembered;
        bin.removeRows (rows (c.selected));

        std::vector<int> left;
        for (const auto& f : bin.getFiles())
            left.push_back (five.indexOf (f));
        EXPECT_EQ (left, c.left) << c.name;
        EXPECT_EQ (bin.selectedRow, c.rememberedAfter) << c.name;
        // `contains` must agree with the file list for all five files, kept or removed.
        for (const auto& f : five)
            EXPECT_EQ (bin.contains (f), bin.getFiles().contains (f)) << c.name;
    }
}

TEST (SampleBin, EveryButtonsAvailability)
{
    BrowserTestTree tree;
    const auto kick = tree.at ("Drums/Kick/Kick.WAV");
    const auto kick2 = tree.at ("Drums/Kick/kick_2.flac");

    struct Setup
    {
        juce::String folder = "Drums/Kick";
        std::vector<juce::String> steps;           // "choose:<row name>" or "up"
        std::vector<juce::File> staged;
        juce::SparseSet<int> columnSelection, binSelection;
        int remembered = -1;
        // Passed to `computeBrowserAvailability` as its last argument; the "empty BIN with samples
        // loaded" case relies on it to enable `loadBin` with nothing staged.
        bool loaded = false;
    };
    struct Case
    {
        const char* name;
        std::function<void (Setup&)> arrange;
        BrowserButtonAvailability expected;
    };

    // The arguments follow the order back, up, addSelected, addAll, remove, clear, loadBin,
    // matching the columns of the table below.
    const auto avail = [] (bool back, bool up, bool addSel, bool addAll, bool remove, bool clear, bool load)
    {
        BrowserButtonAvailability a;
        a.back = back; a.up = up; a.addSelected = addSel; a.addAll = addAll;
        a.remove = remove; a.clear = clear; a.loadBin = load;
        return a;
    };

    // The table shows these rules. `back` needs a history entry; `up` is off at the root.
    // `addSelected` needs a selected audio file not yet staged, and `addAll` needs an unstaged
    // audio file in the folder. `remove` needs a bin row inside the bin, whether selected or
    // remembered (row 3 of a one-file bin does not count). `clear` needs a non-empty bin, and
    // `loadBin` a non-empty bin or loaded samples.
    const Case cases[] = {
        { "a folder with audio, nothing staged or loaded", [] (Setup&) {},
          avail (false, true, false, true, false, false, false) },
        { "after opening a folder by choosing it", [] (Setup& s) { s.folder = "Drums"; s.steps = { "choose:Kick" }; },
          avail (true, true, false, true, false, false, false) },
        { "an audio file selected", [] (Setup& s) { s.columnSelection = rows ({ 1 }); },
          avail (false, true, true, true, false, false, false) },
        { "a selected folder is not stageable", [] (Setup& s) { s.columnSelection = rows ({ 0 }); },
          avail (false, true, false, true, false, false, false) },
        { "the chosen file, already staged", [&] (Setup& s) { s.steps = { "choose:Kick.WAV" }; s.staged = { kick }; },
          avail (false, true, false, true, false, true, true) },
        { "the whole folder staged", [&] (Setup& s) { s.staged = { kick, kick2 }; s.columnSelection = rows ({ 1, 2 }); },
          avail (false, true, false, false, false, true, true) },
        { "a BIN row selected", [&] (Setup& s) { s.staged = { kick }; s.binSelection = rows ({ 0 }); },
          avail (false, true, false, true, true, true, true) },
        { "a remembered BIN row", [&] (Setup& s) { s.staged = { kick }; s.remembered = 0; },
          avail (false, true, false, true, true, true, true) },
        { "a selected row past the BIN", [&] (Setup& s) { s.staged = { kick }; s.binSelection = rows ({ 3 }); },
          avail (false, true, false, true, false, true, true) },
        { "empty BIN with samples loaded", [] (Setup& s) { s.folder = "Loops"; s.loaded = true; },
          avail (false, true, false, false, false, false, true) },
        { "at the root", [] (Setup& s) { s.folder = ""; s.steps = { "up:/" }; },
          avail (true, false, false, false, false, false, false) },
    };

    for (const auto& c : cases)
    {
        Setup setup;
        c.arrange (setup);
        SampleBrowserNavigation nav;
        // Opens without adding to the history, so `back` is enabled only by the steps that follow.
        nav.openDirectory (tree.at (setup.folder), false);
        for (const auto& step : setup.steps)
        {
            // Opens the root with the history flag set, which is why the root case expects `back`
            // to be on.
            if (step == "up:/")
                nav.openDirectory (juce::File ("/"), true);
            else
                for (int row = 0; row < nav.rowCount (3); ++row)
                    if (nav.entryAt (3, row)->name == step.fromFirstOccurrenceOf (":", false, false))
                    {
                        nav.chooseColumnRow (3, row);
                        break;
                    }
        }
        // Marks column 3 as the active list whenever a column selection is given, the column whose
        // rows the selection indexes.
        if (! setup.columnSelection.isEmpty())
            nav.activeList = 3;

        SampleBin bin;
        for (const auto& f : setup.staged)
            bin.append (f);
        bin.selectedRow = setup.remembered;

        const auto a = computeBrowserAvailability (nav, bin, setup.columnSelection, setup.binSelection, setup.loaded);
        const auto& e = c.expected;
        EXPECT_EQ (a.back, e.back) << c.name;
        EXPECT_EQ (a.up, e.up) << c.name;
        // `places`, `preview` and `cancel` are expected to be enabled in every case.
        EXPECT_TRUE (a.places && a.preview && a.cancel) << c.name;
        EXPECT_EQ (a.addSelected, e.addSelected) << c.name;
        EXPECT_EQ (a.addAll, e.addAll) << c.name;
        EXPECT_EQ (a.remove, e.remove) << c.name;
        EXPECT_EQ (a.clear, e.clear) << c.name;
        EXPECT_EQ (a.loadBin, e.loadBin) << c.name;
    }
}
