/*
 * These tests check how buildLayerSet places sample files into columns (bins) holding rows of
 * variations. Files go by the velocity and round-robin numbers in their names, by measured
 * loudness when none are tagged, or one column per file by level when tagged and untagged files
 * mix. Other tests check which files are accepted, decoding of each format, conversion to the
 * processor's rate and the transient overview. The last tests go through NewProjectAudioProcessor:
 * a failed load keeps the previous library, prepareToPlay reloads at the new rate, and a preview
 * publishes a converted buffer through the processor's inbox.
 */
#include "SampleFolder.h"
#include "ProcessorHarness.h"
#include "core/PluginProcessor.h"
#include "samples/LayerLoader.h"
#include "samples/SampleFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // Strips paths to file names so comparisons do not depend on the temporary folder.
    juce::StringArray fileNames (const juce::StringArray& paths)
    {
        juce::StringArray names;
        for (const auto& p : paths)
            names.add (juce::File (p).getFileName());
        return names;
    }

    // File names of one column's layers in their stored row order.
    juce::StringArray rowNames (const LayerSet& set, int column)
    {
        juce::StringArray names;
        for (const auto& layer : set.bins[(size_t) column].layers)
            names.add (juce::File (layer.filePath).getFileName());
        return names;
    }

    // For example, -12 dB gives about 0.251 and -6 dB about 0.501.
    float dbToAmplitude (float db)   { return std::pow (10.0f, db / 20.0f); }
}

TEST (TagSearch, VelocityAndRoundRobinNumbers)
{
    struct Case { const char* name; int velocity; int roundRobin; };
    const Case cases[] = {
        { "Kick_V3_RR2", 3, 2 },
        { "snare vel 12", 12, -1 },
        { "Snare_Room_2", -1, 2 },          // "_r" then skipping to the digit
        { "Kick_Verb", -1, -1 },
        { "Kick_Verb_3", 3, -1 },           // an occurrence without a digit after it is passed over
        { "tom-v007-r08", 7, 8 },           // leading zeros ignored
        { "SNARE_V10_rr3", 10, 3 },
        { "hat", -1, -1 },
    };
    // -1 means no tag followed by a digit was found.
    for (const auto& c : cases)
    {
        EXPECT_EQ (findTagNumber (c.name, velocityTags), c.velocity) << c.name;
        EXPECT_EQ (findTagNumber (c.name, roundRobinTags), c.roundRobin) << c.name;
    }
}

TEST (LayerLoader, TagModePlacesFilesByTheirTags)
{
    SampleFolder f;
    juce::Array<juce::File> files;
    // The tag numbers 1, 2 and 5 fill three adjacent columns, so column indices rank the distinct
    // numbers and v3 and v4 leave no gaps. Row order within v2 follows neither the levels 0.3, 0.4
    // and 0.2 nor the order given.
    for (auto [name, level] : { std::pair { "Snare_v1.wav", 0.1f }, { "Snare_v2.wav", 0.3f }, { "Snare_v2_rr2.wav", 0.2f },
                                { "Snare_v2_rr1.wav", 0.4f }, { "Snare_v5.wav", 0.9f } })
        files.add (f.writeLevel (name, level));

    const auto result = buildLayerSet (files, 48000.0);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->mode, LayerLoadResult::Mode::tags);
    const auto& set = *result->set;
    ASSERT_EQ (set.bins.size(), 3u);
    EXPECT_EQ (rowNames (set, 0), juce::StringArray ({ "Snare_v1.wav" }));
    EXPECT_EQ (rowNames (set, 1), juce::StringArray ({ "Snare_v2.wav", "Snare_v2_rr1.wav", "Snare_v2_rr2.wav" }));
    EXPECT_EQ (rowNames (set, 2), juce::StringArray ({ "Snare_v5.wav" }));
    // maxVariations is the longest row count, here the three v2 files.
    EXPECT_EQ (set.maxVariations, 3);
    EXPECT_EQ (fileNames (result->selectedSampleFiles),
               juce::StringArray ({ "Snare_v1.wav", "Snare_v2.wav", "Snare_v2_rr1.wav", "Snare_v2_rr2.wav", "Snare_v5.wav" }));
}

// The levels span exactly 3 dB (-13 to -10), which still forms one column ordered by loudness.
TEST (LayerLoader, UntaggedFilesWithin3DbFormOneColumn)
{
    SampleFolder f;
    juce::Array<juce::File> files;
    const float db[] = { -12.0f, -10.0f, -13.0f, -11.5f, -10.5f };
    for (int i = 0; i < 5; ++i)
        files.add (f.writeLevel ("hit" + juce::String (i) + ".wav", dbToAmplitude (db[i])));

    const auto result = buildLayerSet (files, 48000.0);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->mode, LayerLoadResult::Mode::loudness);
    ASSERT_EQ (result->set->bins.size(), 1u);
    // quietest to loudest: −13, −12, −11.5, −10.5, −10
    EXPECT_EQ (rowNames (*result->set, 0), juce::StringArray ({ "hit2.wav", "hit0.wav", "hit3.wav", "hit4.wav", "hit1.wav" }));
}

TEST (LayerLoader, UntaggedFilesSpreadOver40DbFallIntoGroupsOfAtMost5Db)
{
    // Scores evenly spread over 40 dB: spread = max(P90 − P10, 10) = 32 dB, so the
    // gap is 1.25 × 4 = 5 dB and each group holds two files 4.44 dB apart.
    SampleFolder f;
    juce::Array<juce::File> files;
    // Levels from -50 to -10 dB in steps of 40 / 9 ≈ 4.44 dB.
    for (int i = 0; i < 10; ++i)
        files.add (f.writeLevel ("layer" + juce::String (i) + ".wav", dbToAmplitude (-50.0f + 40.0f * (float) i / 9.0f)));

    const auto result = buildLayerSet (files, 48000.0);
    ASSERT_TRUE (result.has_value());
    const auto& set = *result->set;
    ASSERT_EQ (set.bins.size(), 5u);
    for (int c = 0; c < 5; ++c)
    {
        juce::StringArray expected;
        expected.add ("layer" + juce::String (2 * c) + ".wav");
        expected.add ("layer" + juce::String (2 * c + 1) + ".wav");
        EXPECT_EQ (rowNames (set, c), expected);
        const auto& layers = set.bins[(size_t) c].layers;
        // A column's width is the dB ratio of the loudest to the quietest row's peak over the
        // first 100 samples. Two files 4.44 dB apart stay within 5.
        const auto width = 20.0f * std::log10 (layers.back().buffer.getMagnitude (0, 0, 100) / layers.front().buffer.getMagnitude (0, 0, 100));
        EXPECT_LE (width, 5.0f);
    }
}

TEST (LayerLoader, TaggedAndUntaggedTogetherGiveOneColumnPerFileByRms)
{
    SampleFolder f;
    // One tagged and one untagged file give mixed mode. Columns follow level, so the quieter b.wav
    // (0.2) comes before a_v1.wav (0.8).
    const auto result = buildLayerSet ({ f.writeLevel ("a_v1.wav", 0.8f), f.writeLevel ("b.wav", 0.2f) }, 48000.0);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->mode, LayerLoadResult::Mode::mixed);
    const auto& set = *result->set;
    ASSERT_EQ (set.bins.size(), 2u);
    EXPECT_EQ (rowNames (set, 0), juce::StringArray ({ "b.wav" }));
    EXPECT_EQ (rowNames (set, 1), juce::StringArray ({ "a_v1.wav" }));
    // 0.2 / 0.8 = 0.25.
    EXPECT_NEAR (set.bins[0].level, 0.25f, 1.0e-5f);   // measured against the loudest kept layer
    EXPECT_NEAR (set.bins[0].layerLevels[0], 0.25f, 1.0e-5f);
    EXPECT_EQ (set.maxVariations, 1);
}

TEST (LayerLoader, ColumnStatistics)
{
    SampleFolder f;
    juce::Array<juce::File> files { f.writeLevel ("k_v1_rr1.wav", 0.1f), f.writeLevel ("k_v1_rr2.wav", 0.3f),
                                    f.writeLevel ("k_v2_rr1.wav", 0.8f) };
    const auto result = buildLayerSet (files, 48000.0);
    ASSERT_TRUE (result.has_value());
    const auto& set = *result->set;
    ASSERT_EQ (set.bins.size(), 2u);
    // column 0: rms 0.1 and 0.3 (average 0.2, peak 0.3); column 1: 0.8
    EXPECT_NEAR (set.bins[0].layerLevels[0], 1.0f / 3.0f, 1.0e-5f);
    EXPECT_NEAR (set.bins[0].layerLevels[1], 1.0f, 1.0e-6f);
    // columnLevels divide a column's average by the loudest layer of the set: 0.2 / 0.8 = 0.25.
    // columnPeaks use its loudest layer: 0.3 / 0.8 = 0.375.
    EXPECT_NEAR (set.columnLevels[0], 0.25f, 1.0e-5f);
    EXPECT_NEAR (set.columnLevels[1], 1.0f, 1.0e-6f);
    EXPECT_NEAR (set.columnPeaks[0], 0.375f, 1.0e-5f);
    EXPECT_NEAR (set.columnPeaks[1], 1.0f, 1.0e-6f);
    EXPECT_NEAR (set.bins[0].level, 0.2f, 1.0e-5f);
    EXPECT_EQ (set.maxVariations, 2);
}

// Only kick_v1.wav and kick_v2.WAV survive. The extension match ignores case, and a path differing
// only in case counts as a duplicate, so the first one given is kept. The .ogg, the directory, the
// text and the missing file are skipped.
TEST (LayerLoader, AcceptsSupportedFilesOnceAndSkipsTheRest)
{
    SampleFolder f;
    const auto good = f.writeLevel ("kick_v1.wav", 0.5f);
    const auto sameInOtherCase = f.writeLevel ("KICK_V1.wav", 0.9f);   // another file here, but the same path to a user
    const auto upper = f.writeLevel ("kick_v2.WAV", 0.6f);
    auto ogg = f.writeLevel ("kick_v3.wav", 0.7f);
    ogg.moveFileTo (f.folder.getChildFile ("kick_v3.ogg"));
    f.folder.getChildFile ("folder_v4.wav").createDirectory();
    f.writeBytes ("notes_v5.wav", juce::MemoryBlock ("this is not audio", 17));

    juce::Array<juce::File> files { good, sameInOtherCase, upper,
                                    f.folder.getChildFile ("kick_v3.ogg"), f.folder.getChildFile ("folder_v4.wav"),
                                    f.folder.getChildFile ("notes_v5.wav"), f.folder.getChildFile ("missing_v6.wav") };
    const auto result = buildLayerSet (files, 48000.0);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (fileNames (result->selectedSampleFiles), juce::StringArray ({ "kick_v1.wav", "kick_v2.WAV" }));
    // An empty list, or one holding nothing decodable, yields no value rather than an empty set.
    EXPECT_FALSE (buildLayerSet ({}, 48000.0).has_value());
    EXPECT_FALSE (buildLayerSet ({ f.folder.getChildFile ("notes_v5.wav") }, 48000.0).has_value());
}

TEST (LayerLoader, ConvertsToTheProcessorRate)
{
    SampleFolder f;
    auto tone = bufferOf (1, 9600, [] (int, int i) { return std::sin ((float) i * 0.01f); });
    const auto at96 = f.write ("hi_v1.wav", tone, 96000.0);
    const auto at48 = f.write ("hi_v2.wav", tone, 48000.3);

    // At 96 kHz, 9600 frames become 4800 at 48 kHz, while sourceSampleRate still records 96000.
    // 48000.3 Hz lies within 0.5 Hz of the target, so its 9600 frames are kept unconverted.
    const auto result = buildLayerSet ({ at96, at48 }, 48000.0);
    ASSERT_TRUE (result.has_value());
    const auto& set = *result->set;
    EXPECT_EQ (set.bins[0].layers[0].buffer.getNumSamples(), 4800);
    EXPECT_DOUBLE_EQ (set.bins[0].layers[0].sourceSampleRate, 96000.0);
    EXPECT_EQ (set.bins[1].layers[0].buffer.getNumSamples(), 9600) << "within 0.5 Hz the file stays as it is";
}

TEST (LayerLoader, EveryFormatDecodes)
{
    SampleFolder f;
    const auto tone = bufferOf (2, 4800, [] (int ch, int i) { return 0.5f * std::sin ((float) i * (0.02f + 0.01f * (float) ch)); });
    juce::Array<juce::File> files { f.write ("t_v1.wav", tone), f.write ("t_v2.aif", tone, 48000.0, SampleFolder::Format::aiff),
                                    f.write ("t_v3.aiff", tone, 48000.0, SampleFolder::Format::aiff),
                                    f.write ("t_v4.flac", tone, 48000.0, SampleFolder::Format::flac) };

    const auto wav = f.write ("pcm16.wav.in", tone, 48000.0, SampleFolder::Format::wav16).getFullPathName();
    const auto mp3 = f.folder.getChildFile ("t_v5.mp3");
    // The external lame encoder makes the MP3 through the shell; a nonzero exit fails the test
    // instead of skipping MP3.
    const auto encoded = std::system (("lame --quiet -b 192 '" + wav + "' '" + mp3.getFullPathName() + "'").toRawUTF8());
    ASSERT_EQ (encoded, 0) << "lame is needed to make the MP3";
    files.add (mp3);

    const auto result = buildLayerSet (files, 48000.0);
    ASSERT_TRUE (result.has_value());
    ASSERT_EQ (result->set->bins.size(), 5u);
    for (int c = 0; c < 5; ++c)
    {
        const auto& b = result->set->bins[(size_t) c].layers[0].buffer;
        EXPECT_EQ (b.getNumChannels(), 2) << c;
        // At least 4800 frames and a channel-0 peak of 0.5 ± 0.05, a tolerance for MP3 loss.
        EXPECT_GE (b.getNumSamples(), 4800) << c;
        EXPECT_NEAR (b.getMagnitude (0, 0, b.getNumSamples()), 0.5f, 0.05f) << c;
    }
}

// An MP3 carries the encoder's delay and padding; a drum sample that started
// a thousand samples late would flam against the dry hit.
TEST (LayerLoader, AnMp3StartsAndEndsWhereItsSourceDid)
{
    SampleFolder f;
    const auto tone = bufferOf (1, 4800, [] (int, int i) { return 0.5f * std::sin ((float) i * 0.05f); });
    const auto wav = f.write ("source.wav.in", tone, 44100.0, SampleFolder::Format::wav16).getFullPathName();
    const auto mp3 = f.folder.getChildFile ("tone.mp3");
    ASSERT_EQ (std::system (("lame --quiet -b 256 '" + wav + "' '" + mp3.getFullPathName() + "'").toRawUTF8()), 0);

    // Source and processor both run at 44.1 kHz, so rate conversion cannot shift the alignment
    // being checked.
    const auto result = buildLayerSet ({ mp3 }, 44100.0);
    ASSERT_TRUE (result.has_value());
    const auto& b = result->set->bins[0].layers[0].buffer;
    ASSERT_EQ (b.getNumSamples(), tone.getNumSamples());

    double error = 0.0;
    for (int i = 0; i < b.getNumSamples(); ++i)
        error += std::pow (b.getSample (0, i) - tone.getSample (0, i), 2.0);
    // RMS difference from the source under 0.02: a trimmed decode matches sample for sample.
    EXPECT_LT (std::sqrt (error / b.getNumSamples()), 0.02) << "a shifted sine leaves an error near its own level, 0.35";
}

TEST (LayerLoader, MoreThan128TagsShareTheColumnsProportionally)
{
    SampleFolder f;
    juce::Array<juce::File> files;
    // 200 tags with levels 0.001 to 0.2, 64 frames each to keep the load small.
    for (int v = 1; v <= 200; ++v)
        files.add (f.writeLevel ("x_v" + juce::String (v) + ".wav", 0.001f * (float) v, 64));
    const auto result = buildLayerSet (files, 48000.0);
    ASSERT_TRUE (result.has_value());
    const auto& set = *result->set;
    // With 200 distinct tags and 128 columns, no column is empty and every file lands somewhere.
    // v1 opens the first column and v200 sits alone in the last.
    ASSERT_EQ (set.bins.size(), 128u);
    EXPECT_EQ (rowNames (set, 0)[0], "x_v1.wav");
    EXPECT_EQ (rowNames (set, 127).joinIntoString (","), "x_v200.wav");
    size_t total = 0;
    for (const auto& bin : set.bins)
    {
        EXPECT_FALSE (bin.layers.empty());
        total += bin.layers.size();
    }
    EXPECT_EQ (total, 200u);
}

TEST (LayerLoader, TransientOverviewOfTheLoudestLayer)
{
    SampleFolder f;
    // 50 ms at 48 kHz is 2400 samples, so each of the 256 points covers 9 or 10.
    auto ramp = bufferOf (2, 4800, [] (int ch, int i) { return ch == 0 ? (float) i / 2400.0f - 0.5f : 0.0f; });
    // The overview is taken from loud_v2, the louder layer, not from the quiet one.
    const auto result = buildLayerSet ({ f.writeLevel ("quiet_v1.wav", 0.01f), f.write ("loud_v2.wav", ramp) }, 48000.0);
    ASSERT_TRUE (result.has_value());
    const auto& points = result->transientPreview;
    // the channel average of the ramp, largest magnitude in each range
    EXPECT_NEAR (points[0], -0.25f, 1.0e-5f);
    EXPECT_NEAR (points[255], 0.5f * ((2399.0f / 2400.0f) - 0.5f), 1.0e-4f);
    // The overview must rise with the ramp, allowing 0.01 of slack between neighbours.
    for (int k = 1; k < 256; ++k)
        EXPECT_GE (points[(size_t) k], points[(size_t) k - 1] - 0.01f);
}

TEST (SampleLibrary, AFailedLoadKeepsWhatWasLoadedBefore)
{
    SampleFolder f;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (p.loadSampleLayers ({ f.writeLevel ("snare_v1.wav", 0.5f), f.writeLevel ("snare_v2.wav", 0.9f) }));
    const auto before = p.getCurrentLayerSet();
    const auto files = p.selectedSampleFiles;
    const auto folder = p.lastDirectory;
    EXPECT_EQ (folder, f.folder.getFullPathName());
    EXPECT_EQ (p.transientPreviewSize.load(), 256);

    juce::MemoryBlock truncated;
    {
        auto good = f.writeLevel ("tmp.wav", 0.5f, 4800);
        good.loadFileAsData (truncated);
        truncated.setSize (30);   // the header stops inside its format chunk
    }
    // A 16-byte RIFF with "junk" where the fmt chunk should be.
    const auto fake = f.writeBytes ("fake.wav", juce::MemoryBlock ("RIFF\x10\0\0\0WAVEjunk", 16));
    const auto cut = f.writeBytes ("cut.wav", truncated);

    // All three files fail, so the call returns false and must leave the layer set, file list,
    // last folder and overview size untouched.
    EXPECT_FALSE (p.loadSampleLayers ({ fake, cut, f.folder.getChildFile ("gone.wav") }));
    EXPECT_EQ (p.getCurrentLayerSet(), before);
    EXPECT_EQ (p.selectedSampleFiles, files);
    EXPECT_EQ (p.lastDirectory, folder);
    EXPECT_EQ (p.transientPreviewSize.load(), 256);
}

TEST (SampleLibrary, PrepareReloadsTheFilesAtTheNewRate)
{
    SampleFolder f;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (p.loadSampleLayers ({ f.writeLevel ("tom.wav", 0.5f, 4410, 44100.0) }));
    // 4410 frames at 44.1 kHz are 0.1 s, which is 4800 frames at 48 kHz.
    EXPECT_EQ (p.getCurrentLayerSet()->bins[0].layers[0].buffer.getNumSamples(), 4800);

    // Cleared first, so a true value afterwards shows the re-prepare asked the voices to stop.
    inboxOf (p).stopVoicesRequest = false;
    p.prepareToPlay (44100.0, 256);
    // prepareToPlay at 44.1 kHz reloads the file from disk and gets its own 4410 frames back.
    EXPECT_EQ (p.getCurrentLayerSet()->bins[0].layers[0].buffer.getNumSamples(), 4410);
    EXPECT_TRUE (inboxOf (p).stopVoicesRequest.load());
    EXPECT_EQ (fileNames (p.selectedSampleFiles), juce::StringArray ({ "tom.wav" }));
}

TEST (SampleLibrary, PreviewPublishesABufferAtTheProcessorRate)
{
    SampleFolder f;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    // 2205 frames at 22.05 kHz are 0.1 s, published as 4800 frames at 48 kHz.
    p.previewSampleFile (f.writeLevel ("clap.wav", 0.5f, 2205, 22050.0));
    ASSERT_TRUE (inboxOf (p).previewPending.load());
    const auto buffer = inboxOf (p).previewBuffer.load();
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (buffer->getNumSamples(), 4800);

    // A folder, a text file named like a WAV, or a missing file change nothing.
    inboxOf (p).previewPending = false;
    f.folder.getChildFile ("dir.wav").createDirectory();
    for (const auto& bad : { f.folder.getChildFile ("dir.wav"), f.writeBytes ("text.wav", juce::MemoryBlock ("hello", 5)),
                             f.folder.getChildFile ("none.wav") })
    {
        p.previewSampleFile (bad);
        EXPECT_FALSE (inboxOf (p).previewPending.load()) << bad.getFileName();
        // The published buffer stays the very same pointer, so a bad file leaves the last preview
        // in place.
        EXPECT_EQ (inboxOf (p).previewBuffer.load(), buffer);
    }
}
