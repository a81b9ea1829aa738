/*
 * Tests how the processor handles its UI scale preset. The preset is read from a per-user
 * properties file when the processor is constructed, limited to 0–2, and mirrored in a
 * process-wide shared atomic. It is written back only when a new choice differs from the current
 * one. ScratchSettings points the settings folder at a temporary directory through
 * overrideFolderForTests, so each test or loop iteration starts without a file. It must exist
 * before any processor, because construction reads the file.
 */
#include "core/PluginProcessor.h"
#include "core/UiSettings.h"

#include <gtest/gtest.h>

namespace
{
    // Each test gets a fresh settings folder of its own.
    struct ScratchSettings
    {
        // createTempFile only yields a unique path; the constructor makes it a directory.
        juce::File folder = juce::File::createTempFile ("settings");
        ScratchSettings()   { folder.createDirectory(); vembrik::UiSettings::overrideFolderForTests (folder); }
        ~ScratchSettings()  { folder.deleteRecursively(); }

        // The exact file the settings code uses under the overridden folder; store writes here and
        // the tests inspect it.
        juce::File file() const { return folder.getChildFile ("TARSIMO_DSP").getChildFile ("Vembrik").getChildFile ("ui_settings.properties"); }

        // Writes a document holding only uiScalePreset with raw text, so tests can feed values the
        // writer itself would never produce.
        void store (const juce::String& value)
        {
            file().getParentDirectory().createDirectory();
            file().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"uiScalePreset\" val=\""
                                    + value + "\"/>\n</PROPERTIES>\n");
        }
    };
}

TEST (UiSettings, WithoutAFileTheFirstInstanceOpensAtPresetZero)
{
    ScratchSettings s;
    // A stale shared value is set first, to show that construction overwrites it rather than
    // keeping it.
    NewProjectAudioProcessor::getSharedUiScalePresetIndex() = 2;   // left over from elsewhere in the process
    NewProjectAudioProcessor p;
    EXPECT_EQ (p.uiScalePresetIndex, 0);
    EXPECT_EQ (NewProjectAudioProcessor::getSharedUiScalePresetIndex().load(), 0);
    EXPECT_TRUE (s.file().getParentDirectory().isDirectory()) << "the folders are created";
    EXPECT_FALSE (s.file().exists()) << "but not the file";
}

TEST (UiSettings, StoredValuesAreLimited)
{
    struct Case { const char* stored; int preset; };
    // The framework's integer reader wraps -2147483649 round to the largest int.
    for (const auto& c : { Case { "1", 1 }, Case { "5", 2 }, Case { "-1", 0 }, Case { "junk", 0 }, Case { "-2147483649", 0 },
                           Case { "99999999999999999999", 2 }, Case { "1.9", 1 } })
    {
        ScratchSettings s;
        s.store (c.stored);
        NewProjectAudioProcessor p;
        EXPECT_EQ (p.uiScalePresetIndex, c.preset) << c.stored;
        EXPECT_EQ (NewProjectAudioProcessor::getSharedUiScalePresetIndex().load(), c.preset) << c.stored;
    }

    // A file that is not XML at all also falls back to preset 0.
    ScratchSettings broken;
    broken.file().getParentDirectory().createDirectory();
    broken.file().replaceWithText ("not a properties file");
    NewProjectAudioProcessor p;
    EXPECT_EQ (p.uiScalePresetIndex, 0);
}

TEST (UiSettings, AFileNoVersionWroteIsReadAsMalformedAndReplacedOnTheNextChoice)
{
    // 60,000 nested elements overflowed the framework reader's stack at every start.
    ScratchSettings s;
    s.file().getParentDirectory().createDirectory();
    // The value 2 is present, but the over-deep document is rejected whole, so construction yields
    // 0 rather than a partial read.
    s.file().replaceWithText ("<PROPERTIES><VALUE name=\"uiScalePreset\" val=\"2\"/>" + juce::String::repeatedString ("<a>", 60000)
                              + juce::String::repeatedString ("</a>", 60000) + "</PROPERTIES>");
    NewProjectAudioProcessor p;
    EXPECT_EQ (p.uiScalePresetIndex, 0);

    p.setUiScalePresetIndex (1);
    EXPECT_EQ (vembrik::UiSettings::readPreset (0), 1);
    // The new choice rewrites the whole file rather than editing it, which drops the 60,000 nested
    // elements.
    EXPECT_LT (s.file().getSize(), 1000) << "a fresh file, as for any malformed one";
}

TEST (UiSettings, ChoosingAPresetIsSharedAndRemembered)
{
    ScratchSettings s;
    // Two instances exist, so the second shows that a choice made on one reaches the shared value
    // both read.
    NewProjectAudioProcessor first, second;
    first.setUiScalePresetIndex (2);
    EXPECT_EQ (NewProjectAudioProcessor::getSharedUiScalePresetIndex().load(), 2) << "every editor follows the shared preset";
    ASSERT_TRUE (s.file().existsAsFile());
    EXPECT_TRUE (s.file().loadFileAsString().contains ("name=\"uiScalePreset\" val=\"2\""));

    NewProjectAudioProcessor third;
    EXPECT_EQ (third.uiScalePresetIndex, 2);

    first.setUiScalePresetIndex (9);   // limited to the last preset
    EXPECT_EQ (first.uiScalePresetIndex, 2);
}

TEST (UiSettings, ChoosingTheCurrentPresetLeavesTheFileAlone)
{
    ScratchSettings s;
    NewProjectAudioProcessor p;
    // Preset 0 is already current, so no file is created.
    p.setUiScalePresetIndex (0);
    EXPECT_FALSE (s.file().exists());

    p.setUiScalePresetIndex (1);
    const auto written = s.file().getLastModificationTime();
    // Back-dating by an hour makes an unchanged timestamp prove that no write happened, whatever
    // the clock's resolution.
    s.file().setLastModificationTime (written - juce::RelativeTime::hours (1));
    const auto marked = s.file().getLastModificationTime();
    p.setUiScalePresetIndex (1);
    EXPECT_EQ (s.file().getLastModificationTime(), marked);
}
