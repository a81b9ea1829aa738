// vembrik-render: runs the plug-in's processor offline over WAV files, block
// by block like a host with a playing transport; in the linked mode one
// processor per track, all on one timeline and linked with each other. It can
// also write the played hits as MIDI, and suggest a threshold for a track.
#include "CommandLine.h"
#include "DemoMaterial.h"
#include "HitsMidi.h"
#include "OfflineHost.h"
#include "StagedOutputs.h"
#include "ThresholdSuggestion.h"
#include "core/UiSettings.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <unistd.h>

using namespace vembrik;
using namespace vembrik::render;

namespace
{
    // Everything one input needs during a render. `tracksOf` fills in the files and sample list,
    // and `run` later adds the reader, the processor instance and, where an output is asked for,
    // the writer.
    struct Track
    {
        TrackFiles files;
        // Left empty unless a per-track sample folder was given; an empty list makes `run` load
        // the shared `o.samples` instead.
        juce::Array<juce::File> samples;
        std::unique_ptr<RenderInput> input;
        std::unique_ptr<OfflineInstance> instance;
        std::unique_ptr<juce::AudioFormatWriter> writer;
    };

    struct Summary
    {
        int hits = 0;
        // The processor's sample mapping shape, printed as columns first and rows second.
        std::pair<int, int> shape;
        double seconds = 0, realtimeFactor = 0;
    };

    void printSummary (const juce::String& prefix, const Summary& s)
    {
        std::printf ("%s%d hits played, %d columns x %d rows loaded, %.2f s of audio, %.0fx realtime\n", prefix.toRawUTF8(),
                     s.hits, s.shape.first, s.shape.second, s.seconds, s.realtimeFactor);
    }

    // Decodes the whole file into memory, unlike `run`, which reads block by block. It is used
    // only by the suggestion mode, and an unreadable file ends in `fail` with its path.
    DecodedAudio readInput (const juce::File& file)
    {
        auto audio = readAudioFile (file);
        if (! audio)
            fail ("cannot read the input " + file.getFullPathName());
        return std::move (*audio);
    }

    // Track numbers in `o.trackSamples` count from 1, so track 2's folder goes into `tracks[1]`.
    std::vector<Track> tracksOf (const Options& o)
    {
        std::vector<Track> tracks;
        for (const auto& files : o.tracks)
            tracks.push_back ({ files, {}, {}, {}, {} });
        for (const auto& [n, folder] : o.trackSamples)
            tracks[(size_t) n - 1].samples = supportedFilesIn (folder);
        return tracks;
    }

    // The steps run in a fixed order. Inputs are opened, then instances are built, state and
    // parameters applied and samples loaded. Writers are set up before rendering, and the other
    // outputs are staged only after rendering, so nothing reaches disk until everything has
    // succeeded.
    void run (const Options& o, std::vector<Track>& tracks)
    {
        const auto linked = o.mode == Options::Mode::link;
        auto label = [&] (size_t i) { return linked ? "track " + juce::String (i + 1) + ": " : juce::String(); };

        // Inputs are read, and the audio written, a block at a time: memory
        // does not grow with the length of a recording.
        for (auto& t : tracks)
        {
            t.input = openInputFile (t.files.input);
            if (t.input == nullptr)
                fail ("cannot read the input " + t.files.input.getFullPathName());
        }
        // All tracks share one timeline and one instance rate, so the first track's rate is the
        // reference and any other rate is rejected.
        const auto rate = tracks.front().input->sampleRate();
        for (const auto& t : tracks)
            if (t.input->sampleRate() != rate)
                fail ("the tracks have different sample rates");

        // One sidechain feeds every instance; without it, each instance is built with zero
        // sidechain channels.
        std::unique_ptr<RenderInput> sidechain;
        if (o.sidechain != juce::File())
        {
            sidechain = openInputFile (o.sidechain);
            if (sidechain == nullptr)
                fail ("cannot read the sidechain " + o.sidechain.getFullPathName());
        }

        for (auto& t : tracks)
            t.instance = std::make_unique<OfflineInstance> (rate, t.input->numChannels(), sidechain ? sidechain->numChannels() : 0,
                                                            o.blockSize, false);

        // Saved state goes only into the first track's processor; the other tracks get only the
        // command-line parameters.
        if (o.state != juce::File())
        {
            juce::MemoryBlock block;
            if (! o.state.loadFileAsData (block))
                fail ("cannot read the state " + o.state.getFullPathName());
            tracks.front().instance->processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            auto& p = tracks[i].instance->processor;
            // In linked mode each instance selects the link ids of every other instance, never its
            // own. With three tracks, track 1 links to tracks 2 and 3.
            if (linked)
            {
                tracks[i].instance->setParameter ("instanceLinkMode", 0.0f);   // "Hard"
                std::vector<uint64_t> others;
                for (size_t j = 0; j < tracks.size(); ++j)
                    if (j != i)
                        others.push_back (tracks[j].instance->processor.getInstanceLinkId());
                p.setSelectedInstanceLinkIds (others);
            }
            // Shared parameter values are set first and per-track values after them, so for the
            // same parameter the per-track value is the one set last.
            for (const auto& s : o.parameterValues)
                tracks[i].instance->setParameter (s.definition->id, s.plainValue);
            for (const auto& [n, s] : o.trackParameterValues)
                if (n == (int) i + 1)
                    tracks[i].instance->setParameter (s.definition->id, s.plainValue);

            // A track's own sample folder replaces the shared sample list completely; the two are
            // not merged.
            const auto& files = tracks[i].samples.isEmpty() ? o.samples : tracks[i].samples;
            if (! files.isEmpty())
            {
                // Loading can succeed even when some files were refused. Each file missing from
                // `selectedSampleFiles` (compared ignoring case) is reported as skipped instead of
                // failing.
                if (! p.loadSampleLayers (files))
                    fail (label (i) + "no loadable sample file");
                for (const auto& f : files)
                    if (! p.selectedSampleFiles.contains (f.getFullPathName(), true))
                        std::fprintf (stderr, "vembrik-render: warning: skipped %s\n", f.getFullPathName().toRawUTF8());
            }
            // This check also runs when no files were given, so a track must end up with a
            // mapping, for example one restored from the state, or the run stops.
            if (p.getSampleMappingShape().first == 0)
                fail (label (i) + "no loadable sample file");
        }

        // Outputs are reserved and staged here and written together by `commit`; `failWriting`
        // discards everything staged before failing.
        StagedOutputs outputs;
        auto failWriting = [&] (const juce::File& target)
        {
            outputs.discard();
            fail ("cannot write " + target.getFullPathName());
        };
        // One flag shared by every track's writer callback; once set, it stays set.
        bool writingFailed = false;
        for (auto& t : tracks)
        {
            if (t.files.output == juce::File())
                continue;
            if (t.files.output.isDirectory())
                failWriting (t.files.output);
            // The writer opens on the reserved target rather than on the final path, and it writes
            // float WAV in stereo.
            t.writer = openFloatWavWriter (outputs.reserve (t.files.output), rate, 2);
            if (t.writer == nullptr)
                failWriting (t.files.output);
            // The write is evaluated before `|| writingFailed`, so every block is still written
            // after a failure. The second argument passed to `streamOutput` is the negation of
            // `keepLatency`.
            t.instance->streamOutput ([&writingFailed, writer = t.writer.get()] (const juce::AudioBuffer<float>& block, int first, int count)
            {
                const float* channels[] { block.getReadPointer (0, first), block.getReadPointer (1, first) };
                writingFailed = ! writer->writeFromFloatArrays (channels, 2, count) || writingFailed;
            }, ! o.keepLatency);
        }

        // The timing covers only starting and rendering, not setup or writing the other outputs.
        const auto started = std::chrono::steady_clock::now();
        std::vector<OfflineInstance*> instances;
        for (auto& t : tracks)
        {
            // Every instance is started before `renderTogether`, which advances them all on the
            // shared timeline.
            t.instance->begin (t.input.get(), sidechain.get());
            instances.push_back (t.instance.get());
        }
        // The progress display needs `quiet` unset and stderr to be a terminal.
        renderTogether (instances, ! o.quiet && isatty (STDERR_FILENO) != 0);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        for (auto& t : tracks)
            t.writer.reset();   // completes the file's header
        // A failed block in any writer aborts every output, including the ones already complete.
        if (writingFailed)
            failWriting (tracks.front().files.output);

        // Outputs whose target is the empty file are skipped; a failed stage discards everything.
        auto stage = [&] (const juce::File& target, const std::function<bool (const juce::File&)>& write)
        {
            if (target != juce::File() && ! outputs.stage (target, write))
                failWriting (target);
        };

        std::vector<Summary> summaries;
        for (auto& t : tracks)
        {
            const auto& hits = t.instance->hits;
            stage (t.files.hits, [&] (const juce::File& f) { return f.replaceWithText (hitsCsv (hits)); });
            stage (t.files.midi, [&] (const juce::File& f) { return writeMidiFile (f, hitsMidiFile (hits, rate, o.midi)); });

            Summary s;
            s.hits = (int) hits.size();
            s.shape = t.instance->processor.getSampleMappingShape();
            s.seconds = (double) t.input->length() / rate;
            // For example, 60 s of audio rendered in 0.5 s gives 120x. A zero elapsed time yields
            // 0 rather than dividing by zero.
            s.realtimeFactor = elapsed > 0 ? s.seconds / elapsed : 0.0;
            summaries.push_back (s);
        }

        // Only the first track's processor state is saved, matching how the state was loaded.
        stage (o.saveState, [&] (const juce::File& f)
        {
            juce::MemoryBlock block;
            tracks.front().instance->processor.getStateInformation (block);
            return f.replaceWithData (block.getData(), block.getSize());
        });

        // `commit` writes all staged files at once, and `failed` receives the file that could not
        // be written.
        if (juce::File failed; ! outputs.commit (failed))
            failWriting (failed);

        for (size_t i = 0; i < summaries.size(); ++i)
            printSummary (label (i), summaries[i]);
    }

    // Writes a synthetic snare track and sample set into the demo folder, renders it through
    // `run`, and compares the played hits with the strokes and kick bleed the demo material knows
    // it contains.
    int runDemo (Options& o)
    {
        o.demoFolder.createDirectory();
        if (! o.demoFolder.isDirectory())
            fail ("cannot create " + o.demoFolder.getFullPathName());

        const auto demo = DemoMaterial::create();
        std::vector<Track> tracks (1);
        tracks.front().files = { o.demoFolder.getChildFile ("input.wav"), o.demoFolder.getChildFile ("output.wav"),
                                 o.demoFolder.getChildFile ("hits.csv"), o.demoFolder.getChildFile ("hits.mid") };
        // Setting `o.samples` is what makes `run` load the demo's sample set for the single track.
        o.samples = DemoMaterial::writeSampleSet (o.demoFolder.getChildFile ("samples"));
        if (! writeFloatWav (tracks.front().files.input, drums::renderTrack (demo.track), DemoMaterial::sampleRate))
            fail ("cannot write " + tracks.front().files.input.getFullPathName());

        run (o, tracks);
        const auto& played = tracks.front().instance->hits;

        // How the trigger did against what the demo knows it played.
        const auto tolerance = (int64_t) (0.002 * DemoMaterial::sampleRate);
        int found = 0, bleedFired = 0;
        double offsetSum = 0;
        // `break` counts each stroke at most once, using the first hit near it. Bleeds have no
        // `break`, so two hits near one bleed count twice.
        for (const auto& stroke : demo.strokes)
            for (const auto& hit : played)
                if (std::abs (hit.onsetSample - stroke.position) <= tolerance)
                {
                    ++found;
                    offsetSum += (double) (hit.onsetSample - stroke.position);
                    break;
                }
        for (const auto& b : demo.bleed)
            for (const auto& hit : played)
                bleedFired += std::abs (hit.onsetSample - b.position) <= tolerance ? 1 : 0;

        std::printf ("demo: %d of %d snare strokes played (mean offset %.1f samples), %d of %d kick bleeds fired\n"
                     "demo: wrote %s\n",
                     found, (int) demo.strokes.size(), found > 0 ? offsetSum / found : 0.0, bleedFired, (int) demo.bleed.size(),
                     o.demoFolder.getFullPathName().toRawUTF8());
        return 0;
    }

    // Analyses longer than this show their progress on stderr.
    constexpr double progressAfterSeconds = 5.0;

    // More than one track always means a linked analysis; there is no separate mode flag for it
    // here.
    int runSuggestion (const Options& o)
    {
        const auto linked = o.tracks.size() > 1;
        std::vector<DecodedAudio> audio;
        double seconds = 0;
        for (const auto& t : o.tracks)
        {
            audio.push_back (readInput (t.input));
            // `seconds` is the longest track's length and decides whether progress is shown at
            // all.
            seconds = std::max (seconds, audio.back().samples.getNumSamples() / audio.back().sampleRate);
            if (audio.back().sampleRate != audio.front().sampleRate)
                fail ("the tracks have different sample rates");
        }

        std::vector<SuggestionInput> inputs;
        for (size_t i = 0; i < o.tracks.size(); ++i)
        {
            // Each track gets the shared settings first and then its own, in command-line order.
            TrackSettings settings (o.parameterValues.begin(), o.parameterValues.end());
            for (const auto& [n, s] : o.trackParameterValues)
                if (n == (int) i + 1)
                    settings.push_back (s);
            // Each input points into `audio`. The vector is complete before these pointers are
            // taken and is not resized afterwards, so they stay valid.
            inputs.push_back ({ o.tracks[i].input.getFileName(), &audio[i], settings });
        }

        // One line, rewritten in place on a terminal; a line per tenth elsewhere.
        const auto showProgress = ! o.quiet && seconds > progressAfterSeconds;
        const auto terminal = isatty (STDERR_FILENO) != 0;
        int lastTenth = -1;
        // For example, done 37 of total 120 gives tenth 370 / 120 = 3. Off a terminal a line is
        // printed only when the tenth changes, so at most about eleven lines appear.
        auto progress = [&] (int done, int total)
        {
            if (! showProgress)
                return;
            // `std::max` avoids dividing by zero when `total` is 0.
            const auto tenth = done * 10 / std::max (1, total);
            if (terminal)
                std::fprintf (stderr, "\ranalysing: pass %d of %d", done, total);
            else if (tenth != lastTenth)
                std::fprintf (stderr, "analysing: pass %d of %d\n", done, total);
            lastTenth = tenth;
        };

        const auto started = std::chrono::steady_clock::now();
        try
        {
            // Any exception thrown by the analysis is turned into an ordinary `fail` with its
            // message.
            const auto suggestions = suggestSettings (inputs, linked, o.blockSize, progress);
            if (showProgress && terminal)
                std::fprintf (stderr, "\n");
            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
            // All tracks are analysed in one call, so every report shows the same elapsed time.
            for (size_t i = 0; i < suggestions.size(); ++i)
                std::printf ("%s%s: %.1f s at %.0f Hz, analysed in %.1f s\n%s", i > 0 ? "\n" : "", inputs[i].name.toRawUTF8(),
                             audio[i].samples.getNumSamples() / audio[i].sampleRate, audio[i].sampleRate, elapsed,
                             describeSuggestion (suggestions[i]).toRawUTF8());
            // With several tracks, one option line per track follows all the reports, so the
            // suggestions can be read together.
            if (linked)
            {
                std::printf ("\n");
                for (const auto& s : suggestions)
                    std::printf ("suggested for %s: %s\n", s.name.toRawUTF8(), suggestedOptions (s).toRawUTF8());
            }
        }
        catch (const std::exception& e)
        {
            fail (e.what());
        }
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    UiSettings::keepUserFileUnchanged();
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // The demo and suggestion modes return on their own; single and linked rendering both go on to
    // `run`.
    auto options = parseCommandLine (args);
    switch (options.mode)
    {
        case Options::Mode::demo:       return runDemo (options);
        case Options::Mode::suggest:    return runSuggestion (options);
        case Options::Mode::single:
        case Options::Mode::link:       break;
    }

    auto tracks = tracksOf (options);
    run (options, tracks);
    return 0;
}
