/*
 * Tests dropping files onto the editor through BrowserEditorFixture, whose tree builds sample
 * files on disk. The tests cover which drags interest the window, and how the matrix and browser
 * highlights follow a drag. A drop on the open browser only stages files in the BIN, while a drop
 * on the matrix adds them to the loaded set. Drops that load nothing leave both the set and the
 * last folder unchanged, and an Option-click on the matrix empties both the matrix and the BIN.
 */
#include "BrowserEditorFixture.h"

using namespace vembrik;
using namespace vembrik::test;

using FileDropWindow = BrowserEditorFixture;

namespace
{
    // The editor's drag callbacks take full path strings, so these tests pass File objects through
    // this conversion.
    juce::StringArray paths (std::initializer_list<juce::File> files)
    {
        juce::StringArray p;
        for (const auto& f : files)
            p.add (f.getFullPathName());
        return p;
    }

    // Points of the window at 100 %: on the matrix, on the scope below it,
    // and on the header above the panel.
    constexpr int matrixX = 100, matrixY = 100, scopeX = 300, scopeY = 200, headerX = 300, headerY = 30;
}

TEST_F (FileDropWindow, OnlyDragsWithASupportedFileInterestTheWindow)
{
    const auto wav = tree.at ("Drums/Kick/Kick.WAV");
    // Interest needs at least one existing file with an accepted extension, and the extension
    // check ignores case. A folder, a missing file, an .ogg or .txt file, or a bare name that is
    // not a path, on its own, does not count.
    const struct { const char* name; juce::StringArray files; bool interested; } cases[] = {
        { "a folder alone",            paths ({ tree.at ("Drums") }),                       false },
        { "an ogg and a text file",    paths ({ tree.at ("Drums/Kick/Kick.ogg"), tree.at ("Drums/Kick/notes.txt") }), false },
        { "a missing file",            paths ({ tree.at ("Drums/Kick/missing.wav") }),      false },
        { "a folder and a WAV",        paths ({ tree.at ("Drums"), wav }),                  true },
        { "a WAV in capitals",         paths ({ wav }),                                     true },
        { "not a path",                juce::StringArray ("Kick.WAV"),                      false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (editor->isInterestedInFileDrag (c.files), c.interested) << c.name;
}

TEST_F (FileDropWindow, HighlightsFollowTheDragAndClear)
{
    const auto wav = paths ({ tree.at ("Drums/Kick/Kick.WAV") });

    // Entering over the matrix with the browser closed highlights only the matrix.
    editor->fileDragEnter (wav, matrixX, matrixY);
    EXPECT_TRUE (state().matrixDropHighlight);
    EXPECT_FALSE (state().browserDragOver);
    editor->fileDragMove (wav, scopeX, scopeY);
    EXPECT_FALSE (state().matrixDropHighlight) << "the scope takes no drop";
    // At the same point, a drag of only a folder drops the highlight, because the highlight
    // depends on the dragged files as well as the position.
    editor->fileDragMove (paths ({ tree.at ("Drums") }), matrixX, matrixY);
    EXPECT_FALSE (state().matrixDropHighlight) << "a folder alone is not highlighted";
    editor->fileDragMove (wav, matrixX, matrixY);
    editor->fileDragExit (wav);
    EXPECT_FALSE (state().matrixDropHighlight);

    // With the browser open it takes the drop everywhere inside it.
    press (editor->getSamplesButton());
    editor->fileDragEnter (wav, matrixX, matrixY);
    EXPECT_TRUE (state().browserDragOver);
    EXPECT_FALSE (state().matrixDropHighlight);
    // The header lies outside the browser's area, so the highlight goes off there.
    editor->fileDragMove (wav, headerX, headerY);
    EXPECT_FALSE (state().browserDragOver);
    EXPECT_FALSE (state().matrixDropHighlight);
    editor->fileDragMove (wav, scopeX, scopeY);
    EXPECT_TRUE (state().browserDragOver);
    editor->filesDropped (wav, scopeX, scopeY);
    EXPECT_FALSE (state().browserDragOver) << "a drop clears the highlight";

    // Closing the browser clears it too.
    editor->fileDragMove (wav, scopeX, scopeY);
    press (editor->getSamplesButton());
    EXPECT_FALSE (state().browserDragOver);
}

TEST_F (FileDropWindow, OnTheOpenBrowserFilesAreStagedAndNothingLoads)
{
    load ({ tree.at ("Drums/Snare/snare_v1.wav") });
    const auto loadedBefore = processor.selectedSampleFiles;
    press (editor->getSamplesButton());
    // Draining the previews queued by opening the browser means the later check sees only the
    // previews caused by the drop.
    takePreviews();

    const auto kick = tree.at ("Drums/Kick/Kick.WAV");
    // The drop contains a folder, the kick twice, an .ogg and a .flac. Only Kick.WAV and
    // kick_2.flac are added, each once, after the existing snare and in the order they were
    // dropped.
    editor->filesDropped (paths ({ tree.at ("Drums"), kick, kick, tree.at ("Drums/Kick/Kick.ogg"), tree.at ("Drums/Kick/kick_2.flac") }),
                          ui().pathBar.getBounds().getCentreX(), ui().pathBar.getBounds().getCentreY());

    EXPECT_EQ (binNames(), juce::StringArray ({ "snare_v1.wav", "Kick.WAV", "kick_2.flac" }));
    EXPECT_EQ (processor.selectedSampleFiles, loadedBefore) << "staged, not loaded";
    EXPECT_EQ (browser().getBin().selectedRow, 1) << "the first file actually added";
    EXPECT_EQ (ui().binList.getSelectedRow(), 1);
    EXPECT_EQ (nav().activeList, SampleBrowserNavigation::binListIndex);
    // Only the selected file, Kick.WAV, is previewed, even though two files were staged.
    EXPECT_EQ (takePreviews(), std::vector<juce::String> { "Kick.WAV" });
}

TEST_F (FileDropWindow, OnTheMatrixFilesJoinTheLoadedSet)
{
    // Three loaded from Snare/Other, two new ones dropped from Kick.
    const auto s1 = tree.at ("Drums/Snare/snare_v1.wav"), s2 = tree.at ("Drums/Snare/snare_v2.aiff");
    const auto other = tree.audio ("Other/other.wav", 0.7f, 2000);
    load ({ s1, s2, other });
    ASSERT_EQ (processor.selectedSampleFiles.size(), 3);

    editor->fileDragEnter (paths ({ tree.at ("Drums/Kick/Kick.WAV") }), matrixX, matrixY);
    editor->filesDropped (paths ({ tree.at ("Drums/Kick/Kick.WAV"), tree.at ("Drums"), tree.at ("Drums/Kick/kick_2.flac") }),
                          matrixX, matrixY);
    EXPECT_FALSE (state().matrixDropHighlight);
    // 3 + 2 = 5: the WAV and the FLAC join the set, and the folder is ignored.
    EXPECT_EQ (processor.selectedSampleFiles.size(), 5);
    EXPECT_EQ (processor.lastDirectory, tree.at ("Drums/Kick").getFullPathName()) << "the folder of the first dropped file";
    EXPECT_EQ (binNames(), loadedNames()) << "the BIN follows while the browser is closed";

    // A loaded file again: nothing new, the set is loaded again as it was.
    const auto before = processor.selectedSampleFiles;
    // Dropping an already-loaded file adds nothing, but it still counts as a load, because the
    // last folder moves to Snare.
    editor->filesDropped (paths ({ s1 }), matrixX, matrixY);
    EXPECT_EQ (processor.selectedSampleFiles, before);
    EXPECT_EQ (processor.lastDirectory, tree.at ("Drums/Snare").getFullPathName());

    press (editor->getSamplesButton());
    EXPECT_EQ (binNames(), loadedNames()) << "the next opening shows the same set";
}

TEST_F (FileDropWindow, DropsThatLoadNothingChangeNothing)
{
    load ({ tree.at ("Drums/Snare/snare_v1.wav") });
    const auto loadedBefore = processor.selectedSampleFiles;
    const auto folderBefore = processor.lastDirectory;
    const auto fake = tree.text ("Bad/fake.wav");

    // Every case must leave the loaded set and the last folder as they were, and must not leave
    // the matrix highlight on.
    const struct { const char* name; juce::StringArray files; int x, y; } cases[] = {
        { "undecodable file on the matrix",   paths ({ fake }),                                   matrixX, matrixY },
        { "folder on the matrix",             paths ({ tree.at ("Drums/Kick") }),                 matrixX, matrixY },
        { "good file on the scope",           paths ({ tree.at ("Drums/Kick/Kick.WAV") }),        scopeX, scopeY },
        { "good file on the header",          paths ({ tree.at ("Drums/Kick/Kick.WAV") }),        headerX, headerY },
    };
    for (const auto& c : cases)
    {
        editor->filesDropped (c.files, c.x, c.y);
        EXPECT_EQ (processor.selectedSampleFiles, loadedBefore) << c.name;
        EXPECT_EQ (processor.lastDirectory, folderBefore) << c.name;
        EXPECT_FALSE (state().matrixDropHighlight) << c.name;
    }
    press (editor->getSamplesButton());
    // None of the ignored drops reached the BIN either, so it still holds only the snare.
    EXPECT_EQ (binNames(), juce::StringArray ("snare_v1.wav"));
}

TEST_F (FileDropWindow, OptionClickOnTheMatrixEmptiesMatrixAndBin)
{
    load ({ tree.at ("Drums/Snare/snare_v1.wav") });
    press (editor->getSamplesButton());
    // Cancel closes the browser, but the BIN keeps its one file, which makes the later emptying
    // visible.
    press (ui().cancelButton);
    ASSERT_EQ (browser().getBin().size(), 1);

    const juce::Point<float> p ((float) matrixX, (float) matrixY);
    // Alt combined with a left press on the matrix clears the loaded set and the BIN, and leaves
    // no row selected.
    editor->mouseDown (mouseEvent (*editor, p, p, false, 1,
                                   juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    EXPECT_TRUE (processor.selectedSampleFiles.isEmpty());
    EXPECT_TRUE (browser().getBin().isEmpty());
    EXPECT_EQ (browser().getBin().selectedRow, -1);
}
