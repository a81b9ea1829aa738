// What vembrik-render writes, and what it must never overwrite or leave
// behind: clashing outputs, a file named where a CSV belongs, a move that
// fails half-way, a signal while writing, a name as long as the disk allows.
#include "RenderRun.h"
#include "SampleFolder.h"
#include "StagedOutputs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    bool anyScratchFileIn (const juce::File& folder)
    {
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (f.getFileName().startsWith (".vembrik-"))
                return true;
        return false;
    }
}

TEST (RenderOutputs, ClashingOutputsAndOutputsThatAreInputsAreRefusedBeforeAnythingIsWritten)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int i) { return i == 100 ? 0.8f : 0.0f; }));
    const auto sample = f.write ("sample.wav", bufferOf (1, 48, [] (int, int) { return 0.5f; }));
    const auto precious = f.folder.getChildFile ("precious.wav");
    precious.replaceWithText ("keep me");
    const auto alias = f.folder.getChildFile ("alias.wav");
    ASSERT_TRUE (input.createSymbolicLink (alias, true));
    auto path = [&] (const char* name) { return f.folder.getChildFile (name).getFullPathName(); };
    const auto in = input.getFullPathName(), keep = precious.getFullPathName();

    struct Case { const char* what; juce::StringArray args; juce::String message; };
    const Case cases[] = {
        { "--hits is OUTPUT", { "--hits", keep, in, keep }, "two outputs are the same file: " + keep },
        { "--save-state is OUTPUT", { "--save-state", keep, in, keep }, "two outputs are the same file: " + keep },
        { "--hits is the input", { "--hits", in, in, path ("out.wav") }, "an output is also an input: " + in },
        { "OUTPUT is a link to the input", { in, alias.getFullPathName() }, "an output is also an input: " + alias.getFullPathName() },
        { "OUTPUT is the sample", { in, sample.getFullPathName() }, "an output is also an input: " + sample.getFullPathName() },
        { "two tracks with one OUT", { "--link", "--track", in + ":" + keep, "--track", in + ":" + keep }, "two outputs are the same file: " + keep },
        { "a track's OUT is another's input", { "--link", "--track", in + ":" + path ("a.wav"), "--track", keep + ":" + in },
          "an output is also an input: " + in },
        { "a WAV where the hits CSV goes", { "--link", "--track", in + ":" + path ("a.wav") + ":" + keep, "--track", in + ":" + path ("b.wav") },
          "--track needs IN.wav:OUT.wav[:HITS.csv][:HITS.mid] (a colon in a path as \\:), got \"" + in + ":" + path ("a.wav") + ":" + keep + "\"" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto args = c.args;
        args.addArray ({ "--sample", sample.getFullPathName() });
        const auto run = runRender (args);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_EQ (run.output.trim(), "vembrik-render: " + c.message);
        EXPECT_EQ (precious.loadFileAsString(), "keep me");
        EXPECT_FALSE (f.folder.getChildFile ("out.wav").exists() || f.folder.getChildFile ("a.wav").exists());
    }
}

TEST (RenderOutputs, TrackPartsGoByExtensionAndAColonCanBeWritten)
{
    SampleFolder f;
    const auto input = f.write ("in:take 1.wav", bufferOf (1, 4800, [] (int, int i) { return i == 100 ? 0.8f : 0.0f; }));
    const auto sample = f.write ("sample.wav", bufferOf (1, 48, [] (int, int) { return 0.5f; }));
    auto escaped = [] (const juce::File& file) { return file.getFullPathName().replace (":", "\\:"); };
    const auto out = f.folder.getChildFile ("out:1.wav"), midi = f.folder.getChildFile ("hits.mid"), csv = f.folder.getChildFile ("hits.csv");

    // The MIDI file named before the CSV: each goes where its extension says.
    const auto run = runRender ({ "--link", "--sample", sample.getFullPathName(),
                                  "--track", escaped (input) + ":" + escaped (out) + ":" + midi.getFullPathName() + ":" + csv.getFullPathName(),
                                  "--track", escaped (input) + ":" + f.folder.getChildFile ("other.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (out.existsAsFile());
    EXPECT_TRUE (csv.loadFileAsString().startsWith ("onset_sample,"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (midi.loadFileAsData (bytes));
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "MThd");
}

TEST (RenderOutputs, AnOutputNamedAsLongAsTheDiskAllowsIsWritten)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int) { return 0.0f; }));
    const auto sample = f.write ("sample.wav", bufferOf (1, 48, [] (int, int) { return 0.5f; }));
    const auto output = f.folder.getChildFile (juce::String::repeatedString ("o", 251) + ".wav");   // 255 bytes, the limit
    const auto run = runRender ({ "--sample", sample.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (output.existsAsFile());
    EXPECT_FALSE (anyScratchFileIn (f.folder));
}

TEST (RenderOutputs, AMoveThatFailsHalfWayPutsEveryTargetBack)
{
    SampleFolder f;
    const auto first = f.folder.getChildFile ("first.txt"), second = f.folder.getChildFile ("second.txt");
    first.replaceWithText ("first, before");
    render::StagedOutputs outputs;
    ASSERT_TRUE (outputs.stage (first, [] (const juce::File& t) { return t.replaceWithText ("first, new"); }));
    ASSERT_TRUE (outputs.stage (second, [] (const juce::File& t) { return t.replaceWithText ("second, new"); }));

    // Between the writing and the moves the second target turns into a
    // folder with something in it, which no move can replace.
    second.getChildFile ("inside").create();
    juce::File failed;
    EXPECT_FALSE (outputs.commit (failed));
    EXPECT_EQ (failed, second);
    EXPECT_EQ (first.loadFileAsString(), "first, before") << "the first target is put back";
    outputs.discard();
    EXPECT_FALSE (anyScratchFileIn (f.folder));
}

TEST (RenderOutputs, ASignalWhileWritingRemovesTheTemporaryFiles)
{
    SampleFolder f;
    const auto target = f.folder.getChildFile ("out.wav");
    for (auto signalNumber : { SIGINT, SIGTERM })
    {
        const auto child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            render::StagedOutputs outputs;
            outputs.stage (target, [&] (const juce::File& t)
            {
                t.replaceWithText ("half written");
                raise (signalNumber);
                return true;
            });
            _exit (0);   // not reached: the signal ends the process
        }
        int status = 0;
        waitpid (child, &status, 0);
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << "the signal still ends the run";
        EXPECT_FALSE (anyScratchFileIn (f.folder));
        EXPECT_FALSE (target.exists());
    }
}

TEST (RenderOutputs, RestoringAStateLeavesTheUsersWindowSettingsAlone)
{
    // A state at 200 % restored by the renderer in a home of its own.
    SampleFolder f;
    const auto home = f.folder.getChildFile ("home");
    home.createDirectory();
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int) { return 0.0f; }));
    const auto sample = f.write ("sample.wav", bufferOf (1, 48, [] (int, int) { return 0.5f; }));
    const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS uiScalePreset=\"2\" selectedSampleFiles=\"" + sample.getFullPathName() + "\"/>";
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), state);
    const auto stateFile = f.folder.getChildFile ("state.bin");
    stateFile.replaceWithData (state.getData(), state.getSize());

    juce::ChildProcess process;
    ASSERT_TRUE (process.start ({ "env", "HOME=" + home.getFullPathName(), "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
                                  VEMBRIK_RENDER_PATH, "--state", stateFile.getFullPathName(), input.getFullPathName(),
                                  f.folder.getChildFile ("out.wav").getFullPathName() }));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    ASSERT_EQ (process.getExitCode(), 0u) << output;
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "ui_settings.properties").size(), 0);
}
