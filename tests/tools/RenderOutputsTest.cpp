// What vembrik-render writes, and what it must never overwrite or leave
// behind: clashing outputs, a file named where a CSV belongs, a move that
// fails half-way, a signal while writing, a name as long as the disk allows.
#include "RenderRun.h"
#include "SampleFolder.h"
#include "StagedOutputs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // True when the folder directly holds a file or folder whose name starts with ".vembrik-", the
    // prefix these tests treat as a leftover temporary. Subfolders are not searched and links are
    // not followed.
    bool anyScratchFileIn (const juce::File& folder)
    {
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (f.getFileName().startsWith (".vembrik-"))
                return true;
        return false;
    }
}

// Each case is a command line that must be refused while the arguments are checked. It must give
// exit code 2 and exactly the expected message, leave precious.wav holding its text, and create
// neither out.wav nor a.wav.
TEST (RenderOutputs, ClashingOutputsAndOutputsThatAreInputsAreRefusedBeforeAnythingIsWritten)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int i) { return i == 100 ? 0.8f : 0.0f; }));
    const auto sample = f.write ("sample.wav", bufferOf (1, 48, [] (int, int) { return 0.5f; }));
    const auto precious = f.folder.getChildFile ("precious.wav");
    precious.replaceWithText ("keep me");
    const auto alias = f.folder.getChildFile ("alias.wav");
    // alias.wav is a symbolic link to in.wav, so the refusal must compare the files the paths lead
    // to, not the path text. The true argument replaces any link already there.
    ASSERT_TRUE (input.createSymbolicLink (alias, true));
    auto path = [&] (const char* name) { return f.folder.getChildFile (name).getFullPathName(); };
    const auto in = input.getFullPathName(), keep = precious.getFullPathName();

    struct Case { const char* what; juce::StringArray args; juce::String message; };
    // The last case puts precious.wav where a hits file goes. Its extension is neither .csv nor
    // .mid, so the whole --track value is rejected as malformed instead of being checked for
    // clashes.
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
        // --sample is added after each case's own arguments, so every case has a sample and fails
        // only for the reason it names.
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
    // A standard MIDI file begins with the four bytes MThd, which shows that the .mid part got
    // MIDI and not CSV text.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "MThd");
}

TEST (RenderOutputs, AnOutputNamedAsLongAsTheDiskAllowsIsWritten)
{
    SampleFolder f;
    const auto input = f.write ("in.wav", bufferOf (1, 4800, [] (int, int) { return 0.0f; }));
    const auto sample = f.write ("sample.wav", bufferOf (1, 48, [] (int, int) { return 0.5f; }));
    // 251 letters plus ".wav" make 255 bytes, the usual longest name a Linux file system accepts.
    // No temporary file beside it may have a longer name, and none may remain afterwards.
    const auto output = f.folder.getChildFile (juce::String::repeatedString ("o", 251) + ".wav");   // 255 bytes, the limit
    const auto run = runRender ({ "--sample", sample.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (output.existsAsFile());
    EXPECT_FALSE (anyScratchFileIn (f.folder));
}

// Drives StagedOutputs directly. commit has to move first.txt in, then fails on second.txt. It
// must then restore first.txt's old text and name second.txt as the failure.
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
        // Each signal is raised in a forked child, so only that child dies. The parent then sees
        // how the child ended and what it left.
        const auto child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            render::StagedOutputs outputs;
            outputs.stage (target, [&] (const juce::File& t)
            {
                t.replaceWithText ("half written");
                // The signal is raised inside the writer after the file has content, so it arrives
                // mid-write with a scratch file on disk.
                raise (signalNumber);
                return true;
            });
            _exit (0);   // not reached: the signal ends the process
        }
        int status = 0;
        waitpid (child, &status, 0);
        // Together these require StagedOutputs to remove its scratch files and still die by the
        // same signal, instead of exiting normally.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << "the signal still ends the run";
        EXPECT_FALSE (anyScratchFileIn (f.folder));
        // Both signals use the same target, so the second pass also shows that the first left
        // nothing.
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
    // The state carries a window-scale setting and its own sample list, so it needs no --sample to
    // render.
    const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS uiScalePreset=\"2\" selectedSampleFiles=\"" + sample.getFullPathName() + "\"/>";
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), state);
    const auto stateFile = f.folder.getChildFile ("state.bin");
    stateFile.replaceWithData (state.getData(), state.getSize());

    juce::ChildProcess process;
    // env points HOME and XDG_CONFIG_HOME at the fresh folder, so any settings file the renderer
    // writes would land there and not in the real user's home.
    ASSERT_TRUE (process.start ({ "env", "HOME=" + home.getFullPathName(), "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
                                  VEMBRIK_RENDER_PATH, "--state", stateFile.getFullPathName(), input.getFullPathName(),
                                  f.folder.getChildFile ("out.wav").getFullPathName() }));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    ASSERT_EQ (process.getExitCode(), 0u) << output;
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "ui_settings.properties").size(), 0);
}

namespace
{
    // A 16-bit mono WAV of `frames` samples whose data is a hole in the file
    // (silence that takes no disk), but for a short burst at `burstAt`.
    juce::File sparseWav (const juce::File& file, int64_t frames, double rate, int64_t burstAt)
    {
        // Writes the 44-byte PCM header by hand: 12 bytes of RIFF and WAVE, a 24-byte fmt chunk
        // (format 1, one channel, rate, rate*2 bytes per second, align 2, 16 bits) and the 8-byte
        // data header.
        juce::FileOutputStream out (file);
        // Each 16-bit mono frame takes two bytes. For the long test's 134,265,728 frames that is
        // 268,531,456 bytes, which still fits the 32-bit size fields.
        const auto dataBytes = (uint32_t) (frames * 2);
        out.write ("RIFF", 4); out.writeInt ((int) (36 + dataBytes)); out.write ("WAVE", 4);
        out.write ("fmt ", 4); out.writeInt (16); out.writeShort (1); out.writeShort (1);
        out.writeInt ((int) rate); out.writeInt ((int) rate * 2); out.writeShort (2); out.writeShort (16);
        out.write ("data", 4); out.writeInt ((int) dataBytes);
        out.flush();
        const juce::int64 header = 44;
        // Seeking past the header leaves the skipped bytes unwritten, so they read back as zeros.
        // Only the 480-sample burst and the final frame are stored.
        out.setPosition (header + burstAt * 2);
        for (int i = 0; i < 480; ++i)
            out.writeShort ((short) (20000.0 * std::sin (i * 0.3) * std::exp (-i / 120.0)));
        // The last frame is written so that the file reaches the full length its header claims.
        out.setPosition (header + frames * 2 - 2);
        out.writeShort (0);
        return file;
    }
}

// A recording longer than 2^27 samples (46.6 minutes at 48 kHz), which the
// renderer once refused and would have held whole in memory three times:
// read, processed and written a block at a time, in bounded memory, with the
// hit at its end found where it is.
TEST (RenderOutputs, AnInputLongerThan2To27SamplesRendersInBoundedMemory)
{
    // The renderer is forked and exec'd directly, not through runRender, so that wait4 can report
    // this child's own peak resident memory.
    SampleFolder f;
    // 2^27 is 134,217,728. One more second at 48 kHz gives 134,265,728 frames, and the burst sits
    // 24,000 samples (half a second) before the end.
    constexpr int64_t frames = ((int64_t) 1 << 27) + 48000;
    constexpr int64_t burstAt = frames - 24000;
    const auto input = sparseWav (f.folder.getChildFile ("long.wav"), frames, 48000.0, burstAt);
    const auto sample = f.write ("sample.wav", bufferOf (1, 48, [] (int, int) { return 0.5f; }));
    const auto output = f.folder.getChildFile ("out.wav"), hits = f.folder.getChildFile ("hits.csv");

    const juce::String render (VEMBRIK_RENDER_PATH);
    const juce::StringArray args { render, "--quiet", "--sample", sample.getFullPathName(), "--hits", hits.getFullPathName(),
                                   input.getFullPathName(), output.getFullPathName() };
    std::vector<std::string> strings;
    for (const auto& a : args)
        strings.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        execv (argv[0], argv.data());
        // This is reached only if execv fails. _exit skips the atexit handlers and stdio buffers
        // copied from the parent, and 127 fails the exit check below.
        _exit (127);
    }
    int status = 0;
    struct rusage usage {};
    wait4 (child, &status, 0, &usage);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    std::printf ("[ figures  ] %lld samples rendered with a peak of %ld MB\n", (long long) frames, usage.ru_maxrss / 1024);
    // ru_maxrss is counted in kilobytes here, so the bound is 300 MB. A single mono float copy of
    // this input would already take about 537 MB (134,265,728 × 4 bytes).
    EXPECT_LT (usage.ru_maxrss, 300L * 1024) << "kilobytes";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, frames) << "as long as the input";
    EXPECT_EQ (reader->numChannels, 2u);
    reader.reset();
    output.deleteFile();

    const auto onsets = onsetsIn (hits);
    ASSERT_EQ (onsets.size(), 1u);
    // 48 samples is 1 ms at 48 kHz. The single hit lies near the very end, so it is found only if
    // the whole file is read.
    EXPECT_NEAR ((double) onsets[0], (double) burstAt, 48.0);
}
