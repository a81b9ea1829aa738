// vembrik-render: runs the plug-in's processor offline over a WAV file, block
// by block like a host with a playing transport.
#include "DemoMaterial.h"
#include "OfflineHost.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <unistd.h>

using namespace vembrik;
using namespace vembrik::render;

namespace
{
    constexpr int exitBadInput = 2;

    struct Options
    {
        juce::File input, output, sidechain, hits, demoFolder;
        juce::Array<juce::File> samples;
        juce::StringPairArray settings;
        std::vector<std::pair<juce::String, float>> parameterValues;
        int blockSize = 512;
        bool keepLatency = false;
        bool demo = false;
    };

    struct UsageError { juce::String message; };

    [[noreturn]] void fail (const juce::String& message)
    {
        std::fprintf (stderr, "vembrik-render: %s\n", message.toRawUTF8());
        std::exit (exitBadInput);
    }

    void printUsage()
    {
        std::printf ("usage: vembrik-render [options] INPUT.wav OUTPUT.wav\n"
                     "       vembrik-render --demo DIR\n"
                     "  --sample FILE        a sample file (repeatable; sorted like a BIN load)\n"
                     "  --samples DIR        every supported sample file in DIR\n"
                     "  --set ID=VALUE       a parameter by identifier and plain value (repeatable)\n"
                     "  --sidechain FILE     a sidechain input (mono or stereo WAV)\n"
                     "  --block N            block size (default 512)\n"
                     "  --hits FILE.csv      one row per played hit\n"
                     "  --keep-latency       write the raw output, latency first\n");
    }

    bool isNumber (const juce::String& text)
    {
        auto t = text.trim();
        if (t.isEmpty())
            return false;
        char* end = nullptr;
        const auto utf8 = t.toStdString();
        std::strtod (utf8.c_str(), &end);
        return end != nullptr && *end == '\0' && std::isfinite (std::strtod (utf8.c_str(), nullptr));
    }

    juce::File argumentFile (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    Options parse (const juce::StringArray& args)
    {
        Options o;
        juce::StringArray positional;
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
            else if (a == "--samples")
            {
                const auto folder = argumentFile (value());
                if (! folder.isDirectory())
                    fail ("no such folder: " + folder.getFullPathName());
                auto found = folder.findChildFiles (juce::File::findFiles, false);
                found.sort();
                o.samples.addArray (found);
            }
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
            else if (a == "--hits")                         o.hits = argumentFile (value());
            else if (a == "--keep-latency")                 o.keepLatency = true;
            else if (a == "--demo")                         { o.demo = true; o.demoFolder = argumentFile (value()); }
            else if (a.startsWith ("--"))                   fail ("unknown option " + a);
            else                                            positional.add (a);
        }

        if (o.demo)
            return o;
        if (positional.size() != 2)
        {
            printUsage();
            fail ("needs INPUT.wav and OUTPUT.wav");
        }
        o.input = argumentFile (positional[0]);
        o.output = argumentFile (positional[1]);
        return o;
    }

    struct RunResult
    {
        std::vector<RenderedHit> hits;
        std::pair<int, int> shape;
        double seconds = 0, realtimeFactor = 0;
    };

    RunResult run (const Options& o)
    {
        const auto input = readAudioFile (o.input);
        if (! input)
            fail ("cannot read the input " + o.input.getFullPathName());

        std::optional<DecodedAudio> sidechain;
        if (o.sidechain != juce::File())
        {
            sidechain = readAudioFile (o.sidechain);
            if (! sidechain)
                fail ("cannot read the sidechain " + o.sidechain.getFullPathName());
        }

        OfflineInstance instance (input->sampleRate, input->samples.getNumChannels(),
                                  sidechain ? sidechain->samples.getNumChannels() : 0, o.blockSize);

        for (const auto& [id, value] : o.parameterValues)
            if (! instance.setParameter (id, value))
                fail ("unknown parameter " + id);

        if (o.samples.isEmpty() || ! instance.processor.loadSampleLayers (o.samples))
            fail ("no loadable sample file");

        for (const auto& f : o.samples)
            if (! instance.processor.selectedSampleFiles.contains (f.getFullPathName(), true))
                std::fprintf (stderr, "vembrik-render: warning: skipped %s\n", f.getFullPathName().toRawUTF8());

        const auto started = std::chrono::steady_clock::now();
        const auto output = instance.render (input->samples, sidechain ? &sidechain->samples : nullptr,
                                             ! o.keepLatency, isatty (STDERR_FILENO) != 0);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        if (! writeFloatWav (o.output, output, input->sampleRate))
            fail ("cannot write " + o.output.getFullPathName());
        if (o.hits != juce::File() && ! writeTextAtomically (o.hits, hitsCsv (instance.hits)))
            fail ("cannot write " + o.hits.getFullPathName());

        RunResult r;
        r.hits = instance.hits;
        r.shape = instance.processor.getSampleMappingShape();
        r.seconds = input->samples.getNumSamples() / input->sampleRate;
        r.realtimeFactor = elapsed > 0 ? r.seconds / elapsed : 0.0;
        return r;
    }

    void printSummary (const RunResult& r)
    {
        std::printf ("%d hits played, %d columns x %d rows loaded, %.2f s of audio, %.0fx realtime\n",
                     (int) r.hits.size(), r.shape.first, r.shape.second, r.seconds, r.realtimeFactor);
    }

    int runDemo (Options o)
    {
        o.demoFolder.createDirectory();
        if (! o.demoFolder.isDirectory())
            fail ("cannot create " + o.demoFolder.getFullPathName());

        const auto demo = DemoMaterial::create();
        o.input = o.demoFolder.getChildFile ("input.wav");
        o.output = o.demoFolder.getChildFile ("output.wav");
        o.hits = o.demoFolder.getChildFile ("hits.csv");
        o.samples = DemoMaterial::writeSampleSet (o.demoFolder.getChildFile ("samples"));
        if (! writeFloatWav (o.input, drums::renderTrack (demo.track), DemoMaterial::sampleRate))
            fail ("cannot write " + o.input.getFullPathName());

        const auto result = run (o);
        printSummary (result);

        // How the trigger did against what the demo knows it played.
        const auto tolerance = (int64_t) (0.002 * DemoMaterial::sampleRate);
        int found = 0, bleedFired = 0;
        double offsetSum = 0;
        for (const auto& stroke : demo.strokes)
            for (const auto& hit : result.hits)
                if (std::abs (hit.onsetSample - stroke.position) <= tolerance)
                {
                    ++found;
                    offsetSum += (double) (hit.onsetSample - stroke.position);
                    break;
                }
        for (const auto& b : demo.bleed)
            for (const auto& hit : result.hits)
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

    printSummary (run (options));
    return 0;
}
