/*
 * Checks the BIN, the staging list in the sample browser window, as a user drives it through the
 * fixture's presses, row clicks and dropped files. Opening the window refills the BIN from the
 * processor's loaded set. CLEAR, ADD SEL, ADD ALL, double-clicks and REMOVE then edit only the
 * BIN, and CANCEL throws that edit away. LOAD BIN alone hands the BIN to the processor, and each
 * test compares the processor's selectedSampleFiles and lastDirectory with what was staged. Files
 * that fail to load are dropped from both.
 */
#include "BrowserEditorFixture.h"

using namespace vembrik;
using namespace vembrik::test;

using BinWindow = BrowserEditorFixture;

TEST_F (BinWindow, OpeningRefillsTheBinFromTheLoadedSet)
{
    // Two files from different folders. The expected BIN order comes from loadedNames(), not from
    // this list, because loading decides the matrix order.
    load ({ tree.at ("Drums/Snare/snare_v2.aiff"), tree.at ("Drums/Kick/Kick.WAV") });
    press (editor->getSamplesButton());

    const auto loaded = loadedNames();
    EXPECT_EQ (binNames(), loaded) << "the loaded files, in matrix order";
    for (const auto& f : browser().getBin().getFiles())
        EXPECT_TRUE (browser().isLoadedFile (f)) << "drawn with a check mark";
    EXPECT_TRUE (available (ui().clearButton));
    EXPECT_TRUE (available (ui().loadBinButton));

    // CLEAR touches only the BIN; CANCEL throws the edit away.
    press (ui().clearButton);
    // CLEAR has emptied the BIN while the processor's loaded set is untouched.
    EXPECT_TRUE (browser().getBin().isEmpty());
    EXPECT_EQ (loadedNames(), loaded);
    EXPECT_FALSE (available (ui().clearButton));
    EXPECT_TRUE (available (ui().loadBinButton)) << "an empty BIN can still clear the matrix";
    // After CANCEL the loaded set is still the original, and reopening refills the BIN from it, so
    // the cleared state was not kept.
    press (ui().cancelButton);
    EXPECT_FALSE (state().browserOpen);
    EXPECT_EQ (loadedNames(), loaded);
    press (editor->getSamplesButton());
    EXPECT_EQ (binNames(), loaded);
}

TEST_F (BinWindow, AddSelectedAddAllAndDoubleClickNeverDuplicate)
{
    // Set before opening so that the window opens at this folder.
    processor.lastDirectory = tree.at ("Drums/Kick").getFullPathName();
    press (editor->getSamplesButton());
    // Column 3 lists the folder being shown: Room/, Kick.WAV, kick_2.flac.
    auto& column = ui().columnLists[3];
    // Nothing is selected yet, so ADD SEL is unavailable.
    EXPECT_FALSE (available (ui().addSelectedButton));

    // ADD SEL takes the column's selected audio files, never its folders.
    column.selectRangeOfRows (0, 1);
    EXPECT_TRUE (available (ui().addSelectedButton));
    // Rows 0 and 1 are Room/ and Kick.WAV. Only Kick.WAV is staged, because folders are skipped.
    press (ui().addSelectedButton);
    EXPECT_EQ (binNames(), juce::StringArray ("Kick.WAV"));
    EXPECT_EQ (nav().activeList, 3) << "the column stays the active list";

    // ADD ALL adds what is missing and selects the first file it added.
    takePreviews();
    // Kick.WAV is already staged, so only kick_2.flac is added. It lands at BIN row 1, which
    // becomes both the list's selection and the remembered row.
    press (ui().addAllButton);
    EXPECT_EQ (binNames(), juce::StringArray ("Kick.WAV", "kick_2.flac"));
    EXPECT_EQ (ui().binList.getSelectedRow(), 1);
    EXPECT_EQ (browser().getBin().selectedRow, 1);
    EXPECT_EQ (takePreviews(), std::vector<juce::String> { "kick_2.flac" }) << "the newly added file plays";
    // Every file in the folder is now staged, so ADD ALL goes unavailable.
    EXPECT_FALSE (available (ui().addAllButton));

    // Again right away: nothing added, the BIN's selection cleared, so
    // REMOVE has nothing to take.
    press (ui().addAllButton);
    EXPECT_EQ (browser().getBin().size(), 2);
    EXPECT_EQ (ui().binList.getNumSelectedRows(), 0);
    EXPECT_EQ (browser().getBin().selectedRow, -1);
    EXPECT_FALSE (available (ui().removeButton));

    // A double-click on a staged file only makes it the remembered row.
    doubleClickRow (column, rowNamed (3, "Kick.WAV"));
    EXPECT_EQ (browser().getBin().size(), 2);
    EXPECT_EQ (browser().getBin().selectedRow, 0);
    EXPECT_TRUE (available (ui().removeButton));

    browser().openSampleBrowserDirectory (tree.at ("Drums/Snare"), true);
    // A new file is appended at the end, so it becomes row 2 and the remembered row.
    doubleClickRow (ui().columnLists[3], rowNamed (3, "snare_v1.wav"));
    EXPECT_EQ (binNames(), juce::StringArray ("Kick.WAV", "kick_2.flac", "snare_v1.wav"));
    EXPECT_EQ (browser().getBin().selectedRow, 2);
}

TEST_F (BinWindow, RemoveTakesTheSelectedRowsElseTheRememberedOne)
{
    // Five distinct audio files in their own folder, staged in one drop.
    juce::Array<juce::File> five;
    for (int i = 0; i < 5; ++i)
        five.add (tree.audio ("Five/f" + juce::String (i) + ".wav", 0.1f, 1000 + 100 * i));
    processor.lastDirectory = tree.at ("Five").getFullPathName();
    press (editor->getSamplesButton());
    browser().stageDroppedFiles (five);
    ASSERT_EQ (browser().getBin().size(), 5);

    // Rows 1 and 3 selected in the BIN: three stay, the former row 2 is
    // selected in their place and plays.
    ui().binList.selectRow (1);
    // The second and third arguments of selectRow (false for the third) keep row 1 selected while
    // adding row 3.
    ui().binList.selectRow (3, true, false);
    takePreviews();
    // Removing rows 1 and 3 from f0..f4 leaves f0, f2 and f4. Index 1, the first removed row, now
    // holds f2, which is selected and previewed.
    press (ui().removeButton);
    EXPECT_EQ (binNames(), juce::StringArray ("f0.wav", "f2.wav", "f4.wav"));
    EXPECT_EQ (browser().getBin().selectedRow, 1);
    EXPECT_EQ (ui().binList.getSelectedRow(), 1);
    EXPECT_EQ (takePreviews(), std::vector<juce::String> { "f2.wav" });

    // Nothing selected in the BIN: the remembered row goes. A double-click
    // on a staged file remembers its row without selecting it.
    ui().binList.deselectAllRows();
    // After the first removal, f4 sits at BIN row 2.
    doubleClickRow (ui().columnLists[3], rowNamed (3, "f4.wav"));
    EXPECT_EQ (browser().getBin().selectedRow, 2);
    EXPECT_EQ (ui().binList.getNumSelectedRows(), 0);
    EXPECT_TRUE (available (ui().removeButton));
    // The remembered row 2 was the last row. With two rows left, the remembered row becomes 1, the
    // new last row.
    press (ui().removeButton);
    EXPECT_EQ (binNames(), juce::StringArray ("f0.wav", "f2.wav"));
    EXPECT_EQ (browser().getBin().selectedRow, 1) << "the new last row";
    EXPECT_EQ (ui().binList.getNumSelectedRows(), 0) << "the column was the active list";

    // Nothing selected or remembered: nothing goes.
    ui().binList.selectRow (0);
    // Selecting and then deselecting leaves no remembered row, as the unavailable REMOVE shows.
    ui().binList.deselectAllRows();
    EXPECT_FALSE (available (ui().removeButton));
    press (ui().removeButton);
    EXPECT_EQ (browser().getBin().size(), 2);
}

TEST_F (BinWindow, LoadBinLoadsTheWholeBinAndRemembersTheShownFolder)
{
    load ({ tree.at ("Drums/Kick/Kick.WAV") });
    processor.lastDirectory = tree.at ("Drums/Snare").getFullPathName();
    press (editor->getSamplesButton());
    // The BIN already holds the loaded Kick.WAV, and ADD ALL adds snare_v1.wav and snare_v2.aiff
    // from Snare, giving the three files checked below.
    press (ui().addAllButton);
    // Navigating to Loops makes the shown folder differ from every staged file's folder, so the
    // folder check below can tell the two apart.
    browser().openSampleBrowserDirectory (tree.at ("Loops"), true);

    const auto staged = browser().getBin().getFiles();
    ASSERT_EQ (staged.size(), 3);
    press (ui().loadBinButton);
    EXPECT_FALSE (state().browserOpen);

    // The matrix is what loading makes of the BIN.
    NewProjectAudioProcessor reference { &NewProjectAudioProcessorEditor::create };
    reference.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (reference.loadSampleLayers (staged));
    EXPECT_EQ (processor.selectedSampleFiles, reference.selectedSampleFiles);
    EXPECT_EQ (processor.getSampleMappingShape(), reference.getSampleMappingShape());
    EXPECT_EQ (processor.lastDirectory, tree.at ("Loops").getFullPathName()) << "the folder shown, not the files' folder";

    juce::StringArray binPaths;
    for (const auto& f : browser().getBin().getFiles())
        binPaths.add (f.getFullPathName());
    EXPECT_EQ (binPaths, processor.selectedSampleFiles) << "the BIN follows the matrix order";
}

TEST_F (BinWindow, AnEmptyBinClearsTheMatrixOrDoesNothing)
{
    processor.lastDirectory = tree.at ("Loops").getFullPathName();
    press (editor->getSamplesButton());
    // Nothing is loaded and nothing is staged, so LOAD BIN leaves the window open.
    press (ui().loadBinButton);
    EXPECT_TRUE (state().browserOpen) << "nothing loaded and nothing staged: LOAD BIN waits";
    press (ui().cancelButton);

    load ({ tree.at ("Drums/Kick/Kick.WAV") });
    press (editor->getSamplesButton());
    press (ui().clearButton);
    // Something is loaded and the BIN was cleared, so LOAD BIN empties the matrix and its shape
    // has 0 in its first value.
    press (ui().loadBinButton);
    EXPECT_FALSE (state().browserOpen);
    EXPECT_TRUE (processor.selectedSampleFiles.isEmpty());
    EXPECT_EQ (processor.getSampleMappingShape().first, 0);
}

TEST_F (BinWindow, BadFilesAreSkippedAndABinOfOnlyBadFilesChangesNothing)
{
    // A WAV cut short, a text file named .wav, and a file gone after staging.
    const auto good = tree.at ("Drums/Kick/Kick.WAV");
    // Written as valid audio, then cut to a third of its bytes and written back.
    const auto whole = tree.audio ("Bad/truncated.wav", 0.5f, 48000);
    juce::MemoryBlock bytes;
    whole.loadFileAsData (bytes);
    bytes.setSize (bytes.getSize() / 3);
    whole.replaceWithData (bytes.getData(), bytes.getSize());
    const auto fake = tree.text ("Bad/fake.wav");
    const auto gone = tree.audio ("Bad/gone.wav", 0.5f);
    const juce::Array<juce::File> bad { whole, fake, gone };

    // A valid set is loaded first, so a later change to it would show.
    load ({ tree.at ("Drums/Snare/snare_v1.wav") });
    const auto loadedBefore = processor.selectedSampleFiles;
    const auto folderBefore = processor.lastDirectory;

    press (editor->getSamplesButton());
    // CLEAR leaves the BIN holding only the three bad files.
    press (ui().clearButton);
    browser().stageDroppedFiles (bad);
    ASSERT_EQ (browser().getBin().size(), 3);
    // Deleted after staging, so it is still in the BIN when LOAD BIN runs.
    gone.deleteFile();
    // All three fail. The window still closes, while the loaded set and lastDirectory stay as they
    // were.
    press (ui().loadBinButton);
    EXPECT_FALSE (state().browserOpen);
    EXPECT_EQ (processor.selectedSampleFiles, loadedBefore) << "nothing loadable: the set stays";
    EXPECT_EQ (processor.lastDirectory, folderBefore);

    // Reopening refills the BIN from the unchanged set, which holds snare_v1.wav.
    press (editor->getSamplesButton());
    EXPECT_EQ (binNames(), loadedNames());
    // Staged on top of snare_v1.wav, making four entries. Only snare_v1.wav and Kick.WAV can load,
    // which gives the 2 checked below.
    browser().stageDroppedFiles ({ whole, fake, good });
    press (ui().loadBinButton);
    EXPECT_EQ (processor.selectedSampleFiles.size(), 2);
    EXPECT_TRUE (loadedNames().contains ("Kick.WAV"));
    EXPECT_TRUE (loadedNames().contains ("snare_v1.wav"));
    EXPECT_FALSE (loadedNames().contains ("truncated.wav"));
    EXPECT_FALSE (loadedNames().contains ("fake.wav"));
    EXPECT_EQ (binNames(), loadedNames()) << "the BIN drops what failed";
}
