// vembrik-render end to end: the real binary on files the test writes.
#include "RenderRun.h"
#include "SampleFolder.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

// Six snare hits of different levels go into a three-second track with light noise. A one-sample
// sample of value 1.0 makes each played hit show up as a single nonzero output sample whose value
// follows the hit's level.
TEST (RenderTool, ImpulsesLandOnTheKnownHits)
{
    SampleFolder f;
    drums::TrackSpec spec;
    spec.length = 48000 * 3;
    spec.noiseLevel = 0.001f;
    const std::vector<float> gains { 0.9f, 0.3f, 0.6f, 0.45f, 0.75f, 0.2f };
    spec.hits = drums::evenlySpacedHits (48000.0, 0.2, 0.45, (int) gains.size(), gains, drums::Drum::snare);
    const auto input = f.write ("track.wav", drums::renderTrack (spec));
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    const auto output = f.folder.getChildFile ("out.wav");
    const auto hits = f.folder.getChildFile ("hits.csv");

    const auto run = runRender ({ "--sample", impulse.getFullPathName(), "--set", "mix=1", "--block", "300",
                               "--hits", hits.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("6 hits played")) << run.output;

    double rate = 0;
    const auto out = readWav (output, rate);
    EXPECT_EQ (rate, 48000.0);
    ASSERT_EQ (out.getNumChannels(), 2);
    // The output must have exactly the input's length, 144,000 samples.
    ASSERT_EQ (out.getNumSamples(), (int) spec.length) << "trimmed to the input's length";

    std::vector<std::pair<int, float>> impulses;
    // Every nonzero left-channel sample counts as one impulse, so the noise must never fire and
    // each hit must give exactly one sample. The right channel must match it.
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (out.getSample (0, i) != 0.0f)
        {
            impulses.emplace_back (i, out.getSample (0, i));
            EXPECT_EQ (out.getSample (1, i), out.getSample (0, i));
        }

    const int tolerance = 48;   // 1 ms
    ASSERT_EQ (impulses.size(), gains.size());
    for (size_t i = 0; i < gains.size(); ++i)
    {
        // Impulses and hits are paired by index, so they must come out in hit order. Each impulse
        // may land at most 2 samples early and 48 samples late.
        EXPECT_GE (impulses[i].first, spec.hits[i].position - 2) << i;
        EXPECT_LE (impulses[i].first, spec.hits[i].position + tolerance) << i;
        // Pair by pair, a louder hit must give a strictly larger impulse, so the six levels keep
        // their order. Equal gains are not compared.
        for (size_t j = 0; j < gains.size(); ++j)
            if (gains[i] > gains[j])
            {
                EXPECT_GT (impulses[i].second, impulses[j].second) << i << " vs " << j;
            }
    }

    // The CSV names the same samples.
    auto lines = juce::StringArray::fromLines (hits.loadFileAsString().trim());
    ASSERT_EQ (lines.size(), (int) gains.size() + 1);
    EXPECT_EQ (lines[0], "onset_sample,level,velocity,column,row");
    for (size_t i = 0; i < gains.size(); ++i)
        EXPECT_EQ (lines[(int) i + 1].upToFirstOccurrenceOf (",", false, false).getIntValue(), impulses[i].first);
}

// With mix=0 and --keep-latency, the 0.5 sample at input position 100 must reappear unchanged 1114
// samples later. The file must also be longer by that same count instead of trimmed to 5000.
TEST (RenderTool, KeepLatencyWritesTheRawOutput)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 5000, [] (int, int i) { return i == 100 ? 0.5f : 0.0f; }));
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    const auto output = f.folder.getChildFile ("raw.wav");
    const auto run = runRender ({ "--sample", impulse.getFullPathName(), "--set", "mix=0", "--keep-latency",
                               input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    double rate = 0;
    const auto out = readWav (output, rate);
    ASSERT_EQ (out.getNumSamples(), 5000 + 1114);
    EXPECT_EQ (out.getSample (0, 100 + 1114), 0.5f);
    // Nothing is left at the input's own position, so the signal is shifted, not copied.
    EXPECT_EQ (out.getSample (0, 100), 0.0f);
}

// Each bad command line runs twice, once to a name not yet taken and once over existing.wav. Every
// run must fail with exit code 2 and print one line that carries the program's prefix.
TEST (RenderTool, BadInputExitsWithTwoAndWritesNothing)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int) { return 0.0f; }));
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    const auto notAudio = f.writeBytes ("text.wav", juce::MemoryBlock ("plain text", 10));
    const auto existing = f.folder.getChildFile ("existing.wav");
    existing.replaceWithText ("keep me");

    struct Case { const char* what; juce::StringArray args; };
    const auto in = input.getFullPathName(), s = impulse.getFullPathName();
    // Each case fails for one reason only. Apart from what it names, it has a valid input, a
    // loadable sample and, from the loop, a target.
    const Case cases[] = {
        { "missing input", { "--sample", s, f.folder.getChildFile ("none.wav").getFullPathName() } },
        { "undecodable input", { "--sample", s, notAudio.getFullPathName() } },
        { "unknown parameter", { "--sample", s, "--set", "loudness=3", in } },
        { "value not a number", { "--sample", s, "--set", "mix=lots", in } },
        { "value in hexadecimal", { "--sample", s, "--set", "detail=0x1", in } },
        { "no loadable sample", { "--sample", notAudio.getFullPathName(), in } },
        { "no sample at all", { in } },
        { "a MIDI note without a MIDI file", { "--sample", s, "--midi-note", "36", in } },
        { "a hits file that is a folder", { "--sample", s, "--midi", f.folder.getFullPathName(), in } },
    };

    // Counted once, after the test's own files exist. Every case must leave exactly this many
    // entries, so any leftover temporary shows up.
    const auto filesBefore = f.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();
    for (const auto& c : cases)
    {
        for (const auto& target : { f.folder.getChildFile ("new.wav"), existing })
        {
            auto args = c.args;
            args.add (target.getFullPathName());
            const auto run = runRender (args);
            EXPECT_EQ (run.exitCode, 2) << c.what << ": " << run.output;
            EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << c.what << ": " << run.output;
            EXPECT_TRUE (run.output.startsWith ("vembrik-render: ")) << run.output;
        }
        EXPECT_FALSE (f.folder.getChildFile ("new.wav").exists()) << c.what;
        EXPECT_EQ (existing.loadFileAsString(), "keep me") << c.what;
        EXPECT_EQ (f.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore) << c.what << ": no temporary file left";
    }
}

// A broken sample next to a good one only draws a warning: the run succeeds, names the skipped
// file and writes its output. In the "no loadable sample" case above, no good sample remains.
TEST (RenderTool, UnloadableSamplesAmongGoodOnesAreSkippedWithAWarning)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int) { return 0.0f; }));
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    const auto notAudio = f.writeBytes ("broken.wav", juce::MemoryBlock ("plain text", 10));
    const auto run = runRender ({ "--sample", impulse.getFullPathName(), "--sample", notAudio.getFullPathName(),
                               input.getFullPathName(), f.folder.getChildFile ("o.wav").getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: skipped " + notAudio.getFullPathName())) << run.output;
    EXPECT_TRUE (f.folder.getChildFile ("o.wav").existsAsFile());
}

// Two microphone tracks carry seven kick and seven snare hits at 0.95, and each track also carries
// the other drum. Rendered alone, that leak is detected as extra hits; rendered with --link, it
// must not be.
TEST (RenderTool, LinkedTracksSuppressEachOthersBleed)
{
    SampleFolder f;
    const double rate = 48000.0;
    drums::TrackSpec kick, snare;
    kick.length = snare.length = (int64_t) (4.0 * rate);
    kick.noiseLevel = snare.noiseLevel = 0.001f;
    const auto kicks = drums::evenlySpacedHits (rate, 0.125, 0.5, 7, { 0.95f }, drums::Drum::kick);
    const auto snares = drums::evenlySpacedHits (rate, 0.5, 0.5, 7, { 0.95f }, drums::Drum::snare);
    kick.hits = kicks;
    snare.hits = snares;
    // Each microphone hears the other drum a few samples late, at about a third
    // of its level: loud enough to fire on its own, below 0.42 of the source.
    for (auto h : snares)
        kick.hits.push_back ({ h.position + 6, 0.32f, drums::Drum::snare });
    for (auto h : kicks)
        snare.hits.push_back ({ h.position + 6, 0.32f, drums::Drum::kick });

    const auto kickIn = f.write ("kick.wav", drums::renderTrack (kick), rate);
    const auto snareIn = f.write ("snare.wav", drums::renderTrack (snare), rate);
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    auto path = [&] (const char* name) { return f.folder.getChildFile (name).getFullPathName(); };
    const int64_t tolerance = 48;

    // Each track on its own: the bleed fires as hits of its own.
    for (auto [in, csv] : { std::pair { kickIn, "kick-alone.csv" }, { snareIn, "snare-alone.csv" } })
        ASSERT_EQ (runRender ({ "--sample", impulse.getFullPathName(), "--set", "detail=0.6", "--hits", path (csv),
                             in.getFullPathName(), path ("alone.wav") }).exitCode, 0);
    const auto kickAlone = onsetsIn (f.folder.getChildFile ("kick-alone.csv"));
    const auto snareAlone = onsetsIn (f.folder.getChildFile ("snare-alone.csv"));
    EXPECT_EQ (countNear (kickAlone, kicks, tolerance), 7);
    EXPECT_EQ (countNear (snareAlone, snares, tolerance), 7);
    const auto bleedAlone = countNear (kickAlone, snares, tolerance) + countNear (snareAlone, kicks, tolerance);
    // At least 5 leaks must fire without linking. Only then do the zero-leak counts of the linked
    // run show what linking removes.
    EXPECT_GE (bleedAlone, 5) << "the test needs bleed that fires without linking: " << countNear (kickAlone, snares, tolerance) << " + " << countNear (snareAlone, kicks, tolerance);

    // Linked: the bleed goes, every real hit stays.
    const auto linked = runRender ({ "--link", "--sample", impulse.getFullPathName(), "--set", "detail=0.6",
                                  "--track", kickIn.getFullPathName() + ":" + path ("kick-out.wav") + ":" + path ("kick.csv"),
                                  "--track", snareIn.getFullPathName() + ":" + path ("snare-out.wav") + ":" + path ("snare.csv") });
    ASSERT_EQ (linked.exitCode, 0) << linked.output;
    EXPECT_TRUE (linked.output.contains ("track 1: ") && linked.output.contains ("track 2: ")) << linked.output;
    const auto kickLinked = onsetsIn (f.folder.getChildFile ("kick.csv"));
    const auto snareLinked = onsetsIn (f.folder.getChildFile ("snare.csv"));
    EXPECT_EQ (countNear (kickLinked, kicks, tolerance), 7);
    EXPECT_EQ (countNear (snareLinked, snares, tolerance), 7);
    EXPECT_EQ (countNear (kickLinked, snares, tolerance), 0);
    EXPECT_EQ (countNear (snareLinked, kicks, tolerance), 0);
    // countNear counts matched hits, not onsets, so this total of 7 + 7 is what rules out stray
    // onsets anywhere else.
    EXPECT_EQ (kickLinked.size() + snareLinked.size(), 14u);
}

// The first run, with explicit settings, saves its state. The second run gets only that state, the
// input and an output, and must find one sample, one column and one row, and match the first
// output sample for sample.
TEST (RenderTool, SavedStateRendersTheSameAgain)
{
    SampleFolder f;
    drums::TrackSpec spec;
    spec.length = 48000 * 2;
    spec.hits = drums::evenlySpacedHits (48000.0, 0.2, 0.3, 5, { 0.9f, 0.4f }, drums::Drum::tom);
    const auto input = f.write ("toms.wav", drums::renderTrack (spec));
    const auto sample = f.writeLevel ("tom_v1.wav", 0.5f, 300);
    auto path = [&] (const char* name) { return f.folder.getChildFile (name).getFullPathName(); };

    ASSERT_EQ (runRender ({ "--sample", sample.getFullPathName(), "--set", "mix=0.7", "--set", "output=-3",
                         "--save-state", path ("state.bin"), input.getFullPathName(), path ("first.wav") }).exitCode, 0);
    const auto again = runRender ({ "--state", path ("state.bin"), input.getFullPathName(), path ("second.wav") });
    ASSERT_EQ (again.exitCode, 0) << again.output;
    EXPECT_TRUE (again.output.contains ("1 columns x 1 rows")) << again.output;

    double rate = 0;
    const auto first = readWav (f.folder.getChildFile ("first.wav"), rate);
    const auto second = readWav (f.folder.getChildFile ("second.wav"), rate);
    ASSERT_EQ (first.getNumSamples(), second.getNumSamples());
    float difference = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < first.getNumSamples(); ++i)
            difference = std::max (difference, std::abs (first.getSample (ch, i) - second.getSample (ch, i)));
    // The check is exact equality, not a tolerance, over every sample of both channels.
    EXPECT_EQ (difference, 0.0f);
}

TEST (RenderTool, AStateWhoseListedSamplesAreGoneLoadsNoOlderFile)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int) { return 0.0f; }));
    const auto old = f.write ("old.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    auto path = [&] (const char* name) { return f.folder.getChildFile (name).getFullPathName(); };

    // A state block as the framework wraps one: "VC2!", the text's length, the text, a zero.
    auto writeState = [&] (const char* name, const juce::String& attributes)
    {
        const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS " + attributes + "/>";
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        out.flush();
        EXPECT_TRUE (f.folder.getChildFile (name).replaceWithData (block.getData(), block.getSize()));
        return path (name);
    };

    // The list names a file that does not exist, while the single-file attribute names old.wav,
    // which does. The render must refuse and not fall back to old.wav.
    const auto stale = writeState ("stale.bin", "selectedSampleFiles=\"" + path ("gone.wav")
                                                    + "\" selectedSampleFile=\"" + old.getFullPathName() + "\"");
    const auto refused = runRender ({ "--state", stale, input.getFullPathName(), path ("stale.wav") });
    EXPECT_EQ (refused.exitCode, 2) << refused.output;
    EXPECT_TRUE (refused.output.contains ("no loadable sample file")) << refused.output;
    EXPECT_FALSE (f.folder.getChildFile ("stale.wav").exists());

    // An earlier version's block still plays its one file, and is saved again
    // in the current form only.
    const auto older = writeState ("older.bin", "selectedSampleFile=\"" + old.getFullPathName() + "\"");
    // --save-state with the older block shows whether loading turns the single-file attribute into
    // the list form.
    const auto played = runRender ({ "--state", older, "--save-state", path ("resaved.bin"), input.getFullPathName(), path ("older.wav") });
    ASSERT_EQ (played.exitCode, 0) << played.output;
    EXPECT_TRUE (played.output.contains ("1 columns x 1 rows")) << played.output;

    juce::MemoryBlock resaved;
    ASSERT_TRUE (f.folder.getChildFile ("resaved.bin").loadFileAsData (resaved));
    ASSERT_GT (resaved.getSize(), 9u);
    // This skips the 4-byte marker and 4-byte length (8 bytes) and drops the trailing zero, so the
    // text is the size minus 9 bytes. The size check above keeps that at least one byte.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (resaved.getData()) + 8, (int) resaved.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("selectedSampleFile"));
    EXPECT_EQ (xml->getStringAttribute ("selectedSampleFiles"), old.getFullPathName());
}

// Three inputs must each be refused with exit code 2 and no o.wav: an empty file, a valid WAV cut
// to half its bytes, and a folder named like a WAV.
TEST (RenderTool, BadInputFilesAreRefusedAndNonFiniteInputStaysFinite)
{
    SampleFolder f;
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    auto cut = juce::MemoryBlock();
    f.write ("long.wav", bufferOf (1, 48000, [] (int, int i) { return 0.1f * std::sin ((float) i); })).loadFileAsData (cut);
    // Halving the bytes keeps the header but leaves the data shorter than the length the header
    // claims.
    cut.setSize (cut.getSize() / 2);
    f.folder.getChildFile ("dir.wav").createDirectory();

    for (const auto& bad : { f.writeBytes ("empty.wav", {}), f.writeBytes ("cut.wav", cut), f.folder.getChildFile ("dir.wav") })
    {
        const auto run = runRender ({ "--sample", impulse.getFullPathName(), bad.getFullPathName(), f.folder.getChildFile ("o.wav").getFullPathName() });
        EXPECT_EQ (run.exitCode, 2) << bad.getFileName() << ": " << run.output;
        EXPECT_FALSE (f.folder.getChildFile ("o.wav").exists());
    }

    const auto poisoned = f.write ("nan.wav", bufferOf (1, 9600, [] (int, int i)
    {
        // Every 100th sample, sample 0 included, is NaN, and a nine-sample burst at 0.9 runs from
        // 4801 to 4809.
        return i % 100 == 0 ? std::numeric_limits<float>::quiet_NaN() : (i > 4800 && i < 4810 ? 0.9f : 0.0f);
    }));
    const auto out = f.folder.getChildFile ("finite.wav");
    ASSERT_EQ (runRender ({ "--sample", impulse.getFullPathName(), "--set", "mix=0.5", poisoned.getFullPathName(), out.getFullPathName() }).exitCode, 0);
    double rate = 0;
    const auto audio = readWav (out, rate);
    ASSERT_EQ (audio.getNumSamples(), 9600);
    // Both output channels are checked, and ASSERT stops at the first non-finite sample and prints
    // its index.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << i;
}
