// vembrik-render's checks of parameter values, block sizes and MIDI options,
// and its --help, which come from the one parameter table; its --version.
#include "RenderRun.h"
#include "SampleFolder.h"
#include "engine/ParameterTable.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

// Each bad value is tried against a new output and an existing one: the run must exit with 2 and
// print only the one-line message, create none of the output, CSV or MIDI files and leave the
// existing file's text untouched.
TEST (RenderArguments, ValuesOutOfRangeAreRefusedWithTheParameterAndItsRange)
{
    SampleFolder f;
    // A single click of 0.8 at sample 100 in 4800 samples.
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int i) { return i == 100 ? 0.8f : 0.0f; }));
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    const auto existing = f.folder.getChildFile ("existing.wav");
    // Its text must still be there after each refused run, so a refused run may not even open the
    // output for writing.
    existing.replaceWithText ("keep me");
    const auto midi = f.folder.getChildFile ("hits.mid");
    const auto csv = f.folder.getChildFile ("hits.csv");

    struct Case { juce::StringArray options; const char* message; };
    const Case cases[] = {
        { { "--set", "detail=7" },                  "detail must be from 0 to 1, got \"7\"" },
        { { "--set", "detail=-0.001" },             "detail must be from 0 to 1, got \"-0.001\"" },
        { { "--set", "sensitivity=0.81" },          "sensitivity must be from 0 to 0.8, got \"0.81\"" },
        { { "--set", "retrigger=7" },               "retrigger must be from 8 to 250 ms, got \"7\"" },
        { { "--set", "output=12.5" },               "output must be from -24 to 12 dB, got \"12.5\"" },
        { { "--set", "inputLPF=999" },              "inputLPF must be from 1000 to 20000 Hz, got \"999\"" },
        { { "--set", "rrMode=3" },                  "rrMode must be 0 \"Cycle\", 1 \"Random\" or 2 \"Random No-Repeat\", got \"3\"" },
        { { "--set", "rrMode=1.5" },                "rrMode must be 0 \"Cycle\", 1 \"Random\" or 2 \"Random No-Repeat\", got \"1.5\"" },
        { { "--set", "rrReset=Sometimes" },         "rrReset must be 0 \"Off\", 1 \"Host Transport\" or 2 \"Threshold Timeout\", got \"Sometimes\"" },
        { { "--set", "instanceLinkMode=-1" },       "instanceLinkMode must be 0 \"Hard\" or 1 \"Off\", got \"-1\"" },
        { { "--set", "phaseInvert=0.5" },           "phaseInvert must be 0 or 1 (off or on), got \"0.5\"" },
        { { "--block", "0" },                       "--block must be a whole number from 1 to 8192, got \"0\"" },
        { { "--block", "8193" },                    "--block must be a whole number from 1 to 8192, got \"8193\"" },
        { { "--block", "64.5" },                    "--block must be a whole number from 1 to 8192, got \"64.5\"" },
        { { "--midi-note", "128" },                 "--midi-note must be a whole number from 0 to 127, got \"128\"" },
        { { "--midi-bpm", "19.9" },                 "--midi-bpm must be a number from 20 to 999, got \"19.9\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        for (const auto& target : { f.folder.getChildFile ("new.wav"), existing })
        {
            auto args = c.options;
            args.addArray ({ "--sample", impulse.getFullPathName(), "--hits", csv.getFullPathName(), "--midi", midi.getFullPathName(),
                             input.getFullPathName(), target.getFullPathName() });
            const auto run = runRender (args);
            EXPECT_EQ (run.exitCode, 2) << run.output;
            EXPECT_EQ (run.output.trim(), juce::String ("vembrik-render: ") + c.message);
        }
        // Checked after both targets, so neither run may have left a file behind.
        EXPECT_FALSE (f.folder.getChildFile ("new.wav").exists());
        EXPECT_FALSE (csv.exists());
        EXPECT_FALSE (midi.exists());
        EXPECT_EQ (existing.loadFileAsString(), "keep me");

        // The --set and --block cases are repeated under --suggest, which gets no output paths, so
        // the refusal there has to come from the value check itself.
        if (c.options[0] == "--set" || c.options[0] == "--block")
        {
            auto args = c.options;
            args.addArray ({ "--suggest", input.getFullPathName() });
            const auto analysis = runRender (args);
            EXPECT_EQ (analysis.exitCode, 2) << analysis.output;
            EXPECT_EQ (analysis.output.trim(), juce::String ("vembrik-render: ") + c.message);
        }
    }
}

// Range ends, a choice by name in any case ("random no-repeat"), a choice by index, "on" for a
// toggle and the largest block size are all accepted, then read back from the saved state file.
TEST (RenderArguments, RangeEndsAndChoiceNamesAreAccepted)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int) { return 0.0f; }));
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    const auto state = f.folder.getChildFile ("state.bin");
    const auto run = runRender ({ "--sample", impulse.getFullPathName(), "--block", "8192",
                                  "--set", "detail=1", "--set", "output=-24", "--set", "sensitivity=0.8",
                                  "--set", "rrMode=random no-repeat", "--set", "rrReset=0", "--set", "phaseInvert=on",
                                  "--set", "instanceLinkMode=Hard", "--save-state", state.getFullPathName(),
                                  input.getFullPathName(), f.folder.getChildFile ("out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock block;
    ASSERT_TRUE (state.loadFileAsData (block));
    ASSERT_GT (block.getSize(), 9u);
    // The XML is parsed from byte 8 on, leaving out the last byte; the size check above keeps that
    // range from being empty.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    auto saved = [&] (const char* id)
    {
        for (auto* p : xml->getChildWithTagNameIterator ("PARAM"))
            if (p->getStringAttribute ("id") == id)
                return p->getDoubleAttribute ("value");
        // -99 when the id is absent, a value none of the checks below expects.
        return -99.0;
    };
    EXPECT_DOUBLE_EQ (saved ("detail"), 1.0);
    EXPECT_DOUBLE_EQ (saved ("output"), -24.0);
    EXPECT_NEAR (saved ("sensitivity"), 0.8, 1e-6);
    // The choice name "random no-repeat" is stored as its index, 2.
    EXPECT_DOUBLE_EQ (saved ("rrMode"), 2.0);
    EXPECT_DOUBLE_EQ (saved ("rrReset"), 0.0);
    EXPECT_DOUBLE_EQ (saved ("phaseInvert"), 1.0);
    EXPECT_DOUBLE_EQ (saved ("instanceLinkMode"), 0.0);
}

TEST (RenderArguments, HelpListsEveryParameterWithItsRangeAndDefault)
{
    const auto run = runRender ({ "--help" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output);
    // %g prints the floats as --help is expected to: 0.8f prints as "0.8" and 20000 as "20000",
    // without trailing zeros.
    auto number = [] (float v) { char t[32]; std::snprintf (t, sizeof (t), "%g", (double) v); return juce::String (t); };

    for (const auto& d : parameterTable)
    {
        SCOPED_TRACE (d.id);
        juce::String line;
        // The last line beginning with two spaces, the id and a space is taken as that parameter's
        // line.
        for (const auto& l : lines)
            if (l.startsWith ("  " + juce::String (d.id) + " "))
                line = l;
        ASSERT_TRUE (line.isNotEmpty()) << run.output;
        EXPECT_TRUE (line.contains ("\"" + juce::String (d.name) + "\"")) << line;

        switch (d.kind)
        {
            case ParameterKind::number:
                EXPECT_TRUE (line.contains ("from " + number (d.start) + " to " + number (d.end))) << line;
                EXPECT_TRUE (line.contains ("default " + number (d.defaultValue))) << line;
                break;
            case ParameterKind::toggle:
                // Every toggle in the table is expected to print default 0.
                EXPECT_TRUE (line.contains ("0 or 1") && line.contains ("default 0")) << line;
                break;
            case ParameterKind::choice:
                for (int i = 0; i < d.choiceCount; ++i)
                    EXPECT_TRUE (line.contains (juce::String (i) + " \"" + d.choices[(size_t) i] + "\"")) << line;
                // The default is printed as its number followed by the quoted name of that choice,
                // so defaultValue must be a valid choice index.
                EXPECT_TRUE (line.contains ("default " + number (d.defaultValue) + " \"" + d.choices[(size_t) d.defaultValue] + "\"")) << line;
                break;
        }
    }
}

TEST (RenderArguments, VersionIsTheProjectsOwn)
{
    // The version is set once, in the top CMakeLists.txt; the build hands it to the renderer.
    const auto run = runRender ({ "--version" });
    EXPECT_EQ (run.exitCode, 0);
    // VEMBRIK_VERSION is given to the test by the build, the same way as to the renderer.
    EXPECT_EQ (run.output.trim(), juce::String ("vembrik-render ") + VEMBRIK_VERSION);
}

// The linked prefix names two tracks, so track 3 is out of range and track 0 malformed; every bad
// --track-set must exit with 2 before the first output is created.
TEST (RenderArguments, TrackOptionsAreCheckedBeforeAnythingIsRead)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int) { return 0.0f; })).getFullPathName();
    const auto out = f.folder.getChildFile ("out.wav").getFullPathName();
    // Both tracks read the same input; their outputs are out and out with a 2 appended.
    const auto linked = juce::StringArray { "--link", "--sample", input, "--track", input + ":" + out, "--track", input + ":" + out + "2" };

    struct Case { juce::StringArray args; juce::String message; };
    const Case cases[] = {
        { { "--track-set", "3:detail=0.5" },             "--track-set names track 3 of 2" },
        { { "--track-set", "1:detail=7" },               "detail must be from 0 to 1, got \"7\"" },
        { { "--track-set", "detail=0.5" },               "--track-set needs N:ID=VALUE with a track number from 1, got \"detail=0.5\"" },
        { { "--track-set", "0:mix=1" },                  "--track-set needs N:ID=VALUE with a track number from 1, got \"0:mix=1\"" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.toStdString());
        auto args = linked;
        args.addArray (c.args);
        const auto run = runRender (args);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_EQ (run.output.trim(), "vembrik-render: " + c.message);
        EXPECT_FALSE (juce::File (out).exists());
    }

    // These runs have no linked prefix, so they check the rules on which options need or exclude
    // --link and --suggest.
    const Case alone[] = {
        { { "--track-set", "1:mix=0", input, out },                                     "--track, --track-samples and --track-set need --link" },
        { { "--suggest", "--link", "--track", input },                                  "--suggest --link needs at least two --track" },
        { { "--suggest", "--link", "--track", input + ":" + out, "--track", input },     "--suggest --link takes --track IN.wav, got \"" + input + ":" + out + "\"" },
        { { "--suggest", "--link", input, "--track", input, "--track", input },          "--suggest takes one INPUT.wav, or --link with --track IN.wav, with --set, --track-set, --block and --quiet only" },
        { { "--suggest", input, "--track", input },                                     "--suggest takes one INPUT.wav, or --link with --track IN.wav, with --set, --track-set, --block and --quiet only" },
        { { "--suggest", "--link", "--track", input, "--track", input, "--track-set", "3:detail=1" }, "--track-set names track 3 of 2" },
    };
    for (const auto& c : alone)
    {
        SCOPED_TRACE (c.message.toStdString());
        const auto run = runRender (c.args);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_EQ (run.output.trim(), juce::String ("vembrik-render: ") + c.message);
    }
}

TEST (RenderArguments, TrackSetGoesToItsTrackAfterTheSharedValues)
{
    // Two tracks of one click: --set mix=1 for both, then track 2 back to
    // mix 0, so it plays the dry input and track 1 the sample as well.
    SampleFolder f;
    // One click of 0.9 at sample 2400 in 9600 samples, and a flat 480-sample sample of 0.25.
    const auto input = f.write ("in.wav", bufferOf (1, 9600, [] (int, int i) { return i == 2400 ? 0.9f : 0.0f; }));
    const auto sample = f.write ("sample.wav", bufferOf (1, 480, [] (int, int) { return 0.25f; }));
    auto outFile = [&] (int n) { return f.folder.getChildFile ("out" + juce::String (n) + ".wav"); };
    const auto run = runRender ({ "--link", "--sample", sample.getFullPathName(), "--set", "mix=1", "--track-set", "2:mix=0",
                                  "--track", input.getFullPathName() + ":" + outFile (1).getFullPathName(),
                                  "--track", input.getFullPathName() + ":" + outFile (2).getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double rate = 0;
    const auto dry = readWav (input, rate);
    const auto first = readWav (outFile (1), rate), second = readWav (outFile (2), rate);
    // Track 2, set back to mix 0, must equal the dry input sample for sample; ASSERT stops at the
    // first mismatch.
    ASSERT_EQ (second.getNumSamples(), dry.getNumSamples());
    for (int i = 0; i < dry.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (second.getSample (0, i), dry.getSample (0, i)) << "track 2 plays the dry input at sample " << i;
    EXPECT_GT (first.getMagnitude (0, 0, first.getNumSamples()), 0.01f) << "track 1 plays the sample";
    // The dry click peaks at 0.9, so a value below 0.5 at its sample shows track 1 did not pass it
    // through at full level.
    EXPECT_LT (std::abs (first.getSample (0, 2400)), 0.5f) << "…and not the dry click";
}
