// vembrik-render: runs the plug-in's processor offline over WAV files, block
// by block like a host with a playing transport; in the linked mode one
// processor per track, all on one timeline and linked with each other.
#include "DemoMaterial.h"
#include "OfflineHost.h"
#include "samples/SampleFiles.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <unistd.h>

using namespace vembrik;
using namespace vembrik::render;

namespace
{
    constexpr int exitBadInput = 2;

    [[noreturn]] void fail (const juce::String& message)
    {
        std::fprintf (stderr, "vembrik-render: %s\n", message.toRawUTF8());
        std::fflush (stderr);
        std::_Exit (exitBadInput);
    }

    void printUsage()
    {
        std::printf ("usage: vembrik-render [options] INPUT.wav OUTPUT.wav\n"
                     "       vembrik-render --link [options] --track IN.wav:OUT.wav[:HITS.csv] --track ...\n"
                     "       vembrik-render --demo DIR\n"
                     "  --sample FILE         a sample file (repeatable; sorted like a BIN load)\n"
                     "  --samples DIR         every supported sample file in DIR\n"
                     "  --set ID=VALUE        a parameter by identifier and plain value (repeatable)\n"
                     "  --sidechain FILE      a sidechain input (mono or stereo WAV)\n"
                     "  --block N             block size (default 512)\n"
                     "  --hits FILE.csv       one row per played hit\n"
                     "  --keep-latency        write the raw output, latency first\n"
                     "  --state FILE          restore a saved state block before rendering\n"
                     "  --save-state FILE     write the state block after rendering\n"
                     "  --link                one processor per --track, each linked with all the others\n"
                     "                        (link mode Hard unless --set instanceLinkMode=1)\n"
                     "  --track IN:OUT[:HITS] a track of the linked mode (repeatable)\n"
                     "  --track-samples N:DIR the samples of track N (from 1) instead of --sample/--samples\n");
    }

    bool isNumber (const juce::String& text)
    {
        const auto utf8 = text.trim().toStdString();
        if (utf8.empty())
            return false;
        char* end = nullptr;
        const auto value = std::strtod (utf8.c_str(), &end);
        return end != nullptr && *end == '\0' && std::isfinite (value);
    }

    juce::File argumentFile (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::Array<juce::File> supportedFilesIn (const juce::File& folder)
    {
        if (! folder.isDirectory())
            fail ("no such folder: " + folder.getFullPathName());
        auto found = folder.findChildFiles (juce::File::findFiles, false);
        found.sort();
        juce::Array<juce::File> files;
        for (const auto& f : found)
            if (isSupportedSampleFile (f))
                files.add (f);
        return files;
    }

    struct Track
    {
        juce::File input, output, hits;
        juce::Array<juce::File> samples;
        std::optional<DecodedAudio> audio;
        std::unique_ptr<OfflineInstance> instance;
    };

    struct Options
    {
        std::vector<Track> tracks;
        juce::File sidechain, state, saveState, demoFolder;
        juce::Array<juce::File> samples;
        std::vector<std::pair<juce::String, float>> parameterValues;
        int blockSize = 512;
        bool keepLatency = false, demo = false, link = false;
    };

    Options parse (const juce::StringArray& args)
    {
        Options o;
        juce::StringArray positional;
        std::vector<std::pair<int, juce::File>> trackSamples;
        juce::File hits;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& a = args[i];
            auto value = [&] () -> juce::String
            {
                if (i + 1 >= args.size())
                    fail (a + " needs a value");
                return args[++i];
            };

            if (a == "--help" || a == "-h")                { printUsage(); std::exit (0); }
            else if (a == "--sample")                       o.samples.add (argumentFile (value()));
            else if (a == "--samples")                      o.samples.addArray (supportedFilesIn (argumentFile (value())));
            else if (a == "--set")
            {
                const auto setting = value();
                const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto number = setting.fromFirstOccurrenceOf ("=", false, false).trim();
                if (! setting.contains ("=") || id.isEmpty())
                    fail ("--set needs ID=VALUE, got \"" + setting + "\"");
                if (! isNumber (number))
                    fail ("the value of " + id + " is not a number: \"" + number + "\"");
                o.parameterValues.emplace_back (id, (float) number.getDoubleValue());
            }
            else if (a == "--sidechain")                    o.sidechain = argumentFile (value());
            else if (a == "--block")
            {
                const auto n = value();
                if (! isNumber (n) || n.getIntValue() < 1 || n.getIntValue() > 65536)
                    fail ("--block needs a block size from 1 to 65536, got \"" + n + "\"");
                o.blockSize = n.getIntValue();
            }
            else if (a == "--hits")                         hits = argumentFile (value());
            else if (a == "--keep-latency")                 o.keepLatency = true;
            else if (a == "--state")                        o.state = argumentFile (value());
            else if (a == "--save-state")                   o.saveState = argumentFile (value());
            else if (a == "--demo")                         { o.demo = true; o.demoFolder = argumentFile (value()); }
            else if (a == "--link")                         o.link = true;
            else if (a == "--track")
            {
                const auto parts = juce::StringArray::fromTokens (value(), ":", {});
                if (parts.size() < 2 || parts.size() > 3 || parts[0].isEmpty() || parts[1].isEmpty())
                    fail ("--track needs IN.wav:OUT.wav[:HITS.csv]");
                Track t;
                t.input = argumentFile (parts[0]);
                t.output = argumentFile (parts[1]);
                if (parts.size() == 3)
                    t.hits = argumentFile (parts[2]);
                o.tracks.push_back (std::move (t));
            }
            else if (a == "--track-samples")
            {
                const auto setting = value();
                const auto n = setting.upToFirstOccurrenceOf (":", false, false);
                if (! setting.contains (":") || ! isNumber (n) || n.getIntValue() < 1)
                    fail ("--track-samples needs N:DIR with a track number from 1");
                trackSamples.emplace_back (n.getIntValue(), argumentFile (setting.fromFirstOccurrenceOf (":", false, false)));
            }
            else if (a.startsWith ("--"))                   fail ("unknown option " + a);
            else                                            positional.add (a);
        }

        if (o.demo)
            return o;

        if (o.link)
        {
            if (! positional.isEmpty() || hits != juce::File())
                fail ("the linked mode takes its files from --track");
            if (o.tracks.size() < 2)
                fail ("the linked mode needs at least two --track");
            if (o.state != juce::File() || o.saveState != juce::File() || o.sidechain != juce::File())
                fail ("--state, --save-state and --sidechain work on a single track");
            for (const auto& [n, folder] : trackSamples)
            {
                if (n > (int) o.tracks.size())
                    fail ("--track-samples names track " + juce::String (n) + " of " + juce::String (o.tracks.size()));
                o.tracks[(size_t) n - 1].samples = supportedFilesIn (folder);
            }
            return o;
        }

        if (! o.tracks.empty() || ! trackSamples.empty())
            fail ("--track and --track-samples need --link");
        if (positional.size() != 2)
        {
            printUsage();
            fail ("needs INPUT.wav and OUTPUT.wav");
        }
        Track t;
        t.input = argumentFile (positional[0]);
        t.output = argumentFile (positional[1]);
        t.hits = hits;
        o.tracks.push_back (std::move (t));
        return o;
    }

    struct Summary
    {
        int hits = 0;
        std::pair<int, int> shape;
        double seconds = 0, realtimeFactor = 0;
    };

    void printSummary (const juce::String& prefix, const Summary& s)
    {
        std::printf ("%s%d hits played, %d columns x %d rows loaded, %.2f s of audio, %.0fx realtime\n", prefix.toRawUTF8(),
                     s.hits, s.shape.first, s.shape.second, s.seconds, s.realtimeFactor);
    }

    std::vector<Summary> run (Options& o)
    {
        auto label = [&] (size_t i) { return o.link ? "track " + juce::String (i + 1) + ": " : juce::String(); };

        for (auto& t : o.tracks)
        {
            t.audio = readAudioFile (t.input);
            if (! t.audio)
                fail ("cannot read the input " + t.input.getFullPathName());
        }
        const auto rate = o.tracks.front().audio->sampleRate;
        for (const auto& t : o.tracks)
            if (t.audio->sampleRate != rate)
                fail ("the tracks have different sample rates");

        std::optional<DecodedAudio> sidechain;
        if (o.sidechain != juce::File())
        {
            sidechain = readAudioFile (o.sidechain);
            if (! sidechain)
                fail ("cannot read the sidechain " + o.sidechain.getFullPathName());
        }

        for (auto& t : o.tracks)
            t.instance = std::make_unique<OfflineInstance> (rate, t.audio->samples.getNumChannels(),
                                                            sidechain ? sidechain->samples.getNumChannels() : 0, o.blockSize);

        if (o.state != juce::File())
        {
            juce::MemoryBlock block;
            if (! o.state.loadFileAsData (block))
                fail ("cannot read the state " + o.state.getFullPathName());
            o.tracks.front().instance->processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        for (size_t i = 0; i < o.tracks.size(); ++i)
        {
            auto& p = o.tracks[i].instance->processor;
            if (o.link)
            {
                o.tracks[i].instance->setParameter ("instanceLinkMode", 0.0f);   // "Hard"
                std::vector<uint64_t> others;
                for (size_t j = 0; j < o.tracks.size(); ++j)
                    if (j != i)
                        others.push_back (o.tracks[j].instance->processor.getInstanceLinkId());
                p.setSelectedInstanceLinkIds (others);
            }
            for (const auto& [id, value] : o.parameterValues)
                if (! o.tracks[i].instance->setParameter (id, value))
                    fail ("unknown parameter " + id);

            const auto& files = o.tracks[i].samples.isEmpty() ? o.samples : o.tracks[i].samples;
            if (! files.isEmpty())
            {
                if (! p.loadSampleLayers (files))
                    fail (label (i) + "no loadable sample file");
                for (const auto& f : files)
                    if (! p.selectedSampleFiles.contains (f.getFullPathName(), true))
                        std::fprintf (stderr, "vembrik-render: warning: skipped %s\n", f.getFullPathName().toRawUTF8());
            }
            if (p.getSampleMappingShape().first == 0)
                fail (label (i) + "no loadable sample file");
        }

        const auto started = std::chrono::steady_clock::now();
        std::vector<OfflineInstance*> instances;
        for (auto& t : o.tracks)
        {
            t.instance->begin (&t.audio->samples, sidechain ? &sidechain->samples : nullptr);
            instances.push_back (t.instance.get());
        }
        renderTogether (instances, isatty (STDERR_FILENO) != 0);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        std::vector<Summary> summaries;
        for (auto& t : o.tracks)
        {
            if (! writeFloatWav (t.output, t.instance->finish (! o.keepLatency), rate))
                fail ("cannot write " + t.output.getFullPathName());
            if (t.hits != juce::File() && ! writeTextAtomically (t.hits, hitsCsv (t.instance->hits)))
                fail ("cannot write " + t.hits.getFullPathName());

            Summary s;
            s.hits = (int) t.instance->hits.size();
            s.shape = t.instance->processor.getSampleMappingShape();
            s.seconds = t.audio->samples.getNumSamples() / rate;
            s.realtimeFactor = elapsed > 0 ? s.seconds / elapsed : 0.0;
            summaries.push_back (s);
        }

        if (o.saveState != juce::File())
        {
            juce::MemoryBlock block;
            o.tracks.front().instance->processor.getStateInformation (block);
            juce::TemporaryFile temporary (o.saveState);
            if (! temporary.getFile().replaceWithData (block.getData(), block.getSize()) || ! temporary.overwriteTargetFileWithTemporary())
                fail ("cannot write " + o.saveState.getFullPathName());
        }

        for (size_t i = 0; i < summaries.size(); ++i)
            printSummary (label (i), summaries[i]);
        return summaries;
    }

    int runDemo (Options& o)
    {
        o.demoFolder.createDirectory();
        if (! o.demoFolder.isDirectory())
            fail ("cannot create " + o.demoFolder.getFullPathName());

        const auto demo = DemoMaterial::create();
        Track t;
        t.input = o.demoFolder.getChildFile ("input.wav");
        t.output = o.demoFolder.getChildFile ("output.wav");
        t.hits = o.demoFolder.getChildFile ("hits.csv");
        o.tracks.clear();
        o.tracks.push_back (std::move (t));
        o.samples = DemoMaterial::writeSampleSet (o.demoFolder.getChildFile ("samples"));
        if (! writeFloatWav (o.tracks.front().input, drums::renderTrack (demo.track), DemoMaterial::sampleRate))
            fail ("cannot write " + o.tracks.front().input.getFullPathName());

        run (o);
        const auto& played = o.tracks.front().instance->hits;

        // How the trigger did against what the demo knows it played.
        const auto tolerance = (int64_t) (0.002 * DemoMaterial::sampleRate);
        int found = 0, bleedFired = 0;
        double offsetSum = 0;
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
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    auto options = parse (args);
    if (options.demo)
        return runDemo (options);

    run (options);
    return 0;
}
