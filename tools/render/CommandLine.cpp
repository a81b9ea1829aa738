/*
 * Reads vembrik-render's arguments into an Options value and stops the process with one error line
 * on any bad input. A first pass fills Options and a few locals. The mode is then settled in
 * order: demo returns at once, and suggest checks its narrower set of options. Link builds its
 * tracks from --track values, and otherwise exactly two positional files form a single track. Link
 * and single-track runs then pass refuseClashes, which compares every output with every other
 * output and with every input before anything is written.
 */
#include "CommandLine.h"

#include "samples/SampleFiles.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

namespace vembrik::render
{

// stdout is flushed first so earlier output comes before the error; _Exit then ends the process
// without destructors or atexit handlers, with exitBadInput as the status.
void fail (const juce::String& message)
{
    std::fflush (stdout);
    std::fprintf (stderr, "vembrik-render: %s\n", message.toRawUTF8());
    std::fflush (stderr);
    std::_Exit (exitBadInput);
}

juce::String usageText()
{
    juce::String text (
        "usage: vembrik-render [options] INPUT.wav OUTPUT.wav\n"
        "       vembrik-render --link [options] --track IN.wav:OUT.wav[:HITS.csv][:HITS.mid] --track ...\n"
        "       vembrik-render --suggest INPUT.wav [--set ID=VALUE ...] [--block N] [--quiet]\n"
        "       vembrik-render --suggest --link --track IN.wav --track ... [--set ...] [--track-set N:ID=VALUE ...]\n"
        "       vembrik-render --demo DIR\n"
        "       vembrik-render --version\n"
        "  --sample FILE         a sample file (repeatable; sorted like a BIN load)\n"
        "  --samples DIR         every supported sample file in DIR\n"
        "  --set ID=VALUE        a parameter by identifier and plain value (repeatable; list below)\n"
        "  --sidechain FILE      a sidechain input (mono or stereo WAV)\n"
        "  --block N             block size from 1 to 8192 (default 512)\n"
        "  --hits FILE.csv       one row per played hit\n"
        "  --midi FILE.mid       one note per played hit, as a standard MIDI file\n"
        "  --midi-note N         the notes' number from 0 to 127 (default 38, a snare; 36 kick, 45 tom)\n"
        "  --midi-bpm BPM        the MIDI file's tempo from 20 to 999 (default 120)\n"
        "  --keep-latency        write the raw output, latency first\n"
        "  --state FILE          restore a saved state block before rendering\n"
        "  --save-state FILE     write the state block after rendering\n"
        "  --link                one processor per --track, each linked with all the others\n"
        "                        (link mode Hard unless --set instanceLinkMode=Off)\n"
        "  --track IN:OUT[:...]  a track of the linked mode (repeatable); after IN and OUT,\n"
        "                        a .csv file gets its hits and a .mid file its MIDI notes\n"
        "  --track-samples N:DIR the samples of track N (from 1) instead of --sample/--samples\n"
        "  --track-set N:ID=VALUE a parameter of track N (from 1) of the linked mode, after --set\n"
        "  --suggest INPUT.wav   analyse the track and suggest the settings that decide what fires\n"
        "                        (detail, sensitivity, retrigger, inputHPF, inputLPF); with --link,\n"
        "                        the --track inputs together as one kit\n"
        "  --quiet               no progress line on stderr\n"
        "parameters (plain values; a switch takes 0 or 1, a choice its index or its name):\n");

    // One line per table entry: the identifier padded to 21, the quoted name to 23, then its
    // accepted values and default; snprintf cuts a longer line at 255 characters.
    for (const auto& d : parameterTable)
    {
        char line[256];
        std::snprintf (line, sizeof (line), "  %-21s %-23s %s, default %s\n", d.id, ("\"" + juce::String (d.name) + "\"").toRawUTF8(),
                       describeAcceptedValues (d).toRawUTF8(), describeDefault (d).toRawUTF8());
        text << line;
    }
    return text;
}

// Not recursive; the list is sorted so the order is the same on every run, then filtered to
// supported sample files; a missing folder ends the run.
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

namespace
{
    juce::File argumentFile (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // A whole number within lo…hi, or the one-line error.
    int wholeNumber (const juce::String& option, const juce::String& text, int lo, int hi)
    {
        // readNumber accepts any number, and the floor test then refuses fractions, so a value
        // like 2.5 fails.
        const auto value = readNumber (text);
        if (! value || *value != std::floor (*value) || *value < lo || *value > hi)
            fail (option + " must be a whole number from " + juce::String (lo) + " to " + juce::String (hi) + ", got \"" + text + "\"");
        return (int) *value;
    }

    // The parts of a --track value, split at each colon; a colon inside a
    // path is written "\:" (and a backslash before a colon "\\").
    juce::StringArray trackParts (const juce::String& text)
    {
        juce::StringArray parts;
        juce::String part;
        // A backslash escapes only a following colon or backslash, e.g. a\:b.wav:out.wav gives
        // [a:b.wav, out.wav]; any other backslash is kept as written.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c == '\\' && (*p == ':' || *p == '\\'))
                part << juce::String::charToString (p.getAndAdvance());
            else if (c == ':')
            {
                parts.add (part);
                part.clear();
            }
            else
                part << juce::String::charToString (c);
        }
        // The last part is added even when empty, so "in.wav:" gives two parts, the second empty.
        parts.add (part);
        return parts;
    }

    bool isMidiName (const juce::String& name)  { return name.endsWithIgnoreCase (".mid") || name.endsWithIgnoreCase (".midi"); }

    // IN:OUT[:HITS.csv][:HITS.mid]: after IN and OUT, each part is taken by
    // its extension, never by its place, so a WAV named third is refused
    // rather than overwritten with text.
    TrackFiles readTrack (const juce::String& text)
    {
        const auto parts = trackParts (text);
        const auto usage = "--track needs IN.wav:OUT.wav[:HITS.csv][:HITS.mid] (a colon in a path as \\:), got \"" + text + "\"";
        // Two to four parts, and IN and OUT may not be empty.
        if (parts.size() < 2 || parts.size() > 4 || parts[0].isEmpty() || parts[1].isEmpty())
            fail (usage);

        TrackFiles t { argumentFile (parts[0]), argumentFile (parts[1]), {}, {} };
        for (int i = 2; i < parts.size(); ++i)
        {
            // Empty extra parts are skipped, so in.wav:out.wav::hits.csv is taken.
            if (parts[i].isEmpty())
                continue;
            // Each of .mid/.midi and .csv is taken once; a second of either kind, or any other
            // extension, fails.
            if (isMidiName (parts[i]) && t.midi == juce::File())
                t.midi = argumentFile (parts[i]);
            else if (parts[i].endsWithIgnoreCase (".csv") && t.hits == juce::File())
                t.hits = argumentFile (parts[i]);
            else
                fail (usage);
        }
        return t;
    }

    // The same file, also through a link or a second name, where both exist.
    bool sameFile (const juce::File& a, const juce::File& b)
    {
        // Equal path strings count as one file even if neither exists; otherwise both must exist
        // and share device and inode, which stat reports through symbolic and hard links alike.
        if (a.getFullPathName() == b.getFullPathName())
            return true;
        struct stat x, y;
        return stat (a.getFullPathName().toRawUTF8(), &x) == 0 && stat (b.getFullPathName().toRawUTF8(), &y) == 0
               && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    }

    // Two outputs that are one file would replace each other, and an output
    // that is an input would be lost before it is read: both are refused
    // before anything is written.
    void refuseClashes (const Options& o)
    {
        // Unset files are default juce::File values, and named filters them out below.
        std::vector<juce::File> outputs, inputs { o.sidechain, o.state };
        for (const auto& t : o.tracks)
        {
            outputs.insert (outputs.end(), { t.output, t.hits, t.midi });
            inputs.push_back (t.input);
        }
        outputs.push_back (o.saveState);
        for (const auto& f : o.samples)
            inputs.push_back (f);
        // Per-track sample folders count as inputs, so an output given one of those paths is
        // refused.
        for (const auto& [n, folder] : o.trackSamples)
            inputs.push_back (folder);
        auto named = [] (const juce::File& f) { return f != juce::File(); };

        // Each pair of outputs is compared once, and every named output is checked against every
        // named input.
        for (size_t i = 0; i < outputs.size(); ++i)
        {
            if (! named (outputs[i]))
                continue;
            for (size_t j = i + 1; j < outputs.size(); ++j)
                if (named (outputs[j]) && sameFile (outputs[i], outputs[j]))
                    fail ("two outputs are the same file: " + outputs[i].getFullPathName());
            for (const auto& input : inputs)
                if (named (input) && sameFile (outputs[i], input))
                    fail ("an output is also an input: " + outputs[i].getFullPathName());
        }
    }
}

Options parseCommandLine (const juce::StringArray& args)
{
    Options o;
    juce::StringArray positional, trackTexts;
    juce::File hits, midi, suggestInput;
    bool link = false, midiNumbersGiven = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Consumes the next argument by advancing i, and fails when none is left.
        auto value = [&] () -> juce::String
        {
            if (i + 1 >= args.size())
                fail (a + " needs a value");
            return args[++i];
        };

        // --help and --version exit with status 0 at once, whatever came before them.
        if (a == "--help" || a == "-h")                 { std::fputs (usageText().toRawUTF8(), stdout); std::exit (0); }
        else if (a == "--version")                      { std::printf ("vembrik-render %s\n", VEMBRIK_VERSION); std::exit (0); }
        else if (a == "--sample")                       o.samples.add (argumentFile (value()));
        else if (a == "--samples")                      o.samples.addArray (supportedFilesIn (argumentFile (value())));
        else if (a == "--set")
        {
            juce::String error;
            const auto setting = readParameterSetting (value(), error);
            if (! setting)
                fail (error);
            o.parameterValues.push_back (*setting);
        }
        else if (a == "--sidechain")                    o.sidechain = argumentFile (value());
        else if (a == "--block")                        o.blockSize = wholeNumber ("--block", value(), 1, largestBlockSize);
        else if (a == "--hits")                         hits = argumentFile (value());
        else if (a == "--midi")                         midi = argumentFile (value());
        else if (a == "--midi-note")                    { o.midi.noteNumber = wholeNumber (a, value(), 0, 127); midiNumbersGiven = true; }
        else if (a == "--midi-bpm")
        {
            const auto text = value();
            const auto bpm = readNumber (text);
            if (! bpm || *bpm < 20.0 || *bpm > 999.0)
                fail ("--midi-bpm must be a number from 20 to 999, got \"" + text + "\"");
            o.midi.beatsPerMinute = *bpm;
            midiNumbersGiven = true;
        }
        else if (a == "--keep-latency")                 o.keepLatency = true;
        else if (a == "--state")                        o.state = argumentFile (value());
        else if (a == "--save-state")                   o.saveState = argumentFile (value());
        else if (a == "--demo")                         { o.mode = Options::Mode::demo; o.demoFolder = argumentFile (value()); }
        else if (a == "--suggest")
        {
            o.mode = Options::Mode::suggest;
            // The next argument is taken as the input only when it does not start with "--", so
            // --suggest --link leaves it unset.
            if (i + 1 < args.size() && ! args[i + 1].startsWith ("--"))
                suggestInput = argumentFile (value());
        }
        else if (a == "--quiet")                        o.quiet = true;
        else if (a == "--link")                         link = true;
        else if (a == "--track")                        trackTexts.add (value());
        else if (a == "--track-set")
        {
            const auto text = value();
            // N before the colon must be a whole number from 1 to INT_MAX, e.g. 2:ID=VALUE names
            // the second track.
            const auto n = readNumber (text.upToFirstOccurrenceOf (":", false, false));
            if (! text.contains (":") || ! n || *n != std::floor (*n) || *n < 1 || *n > std::numeric_limits<int>::max())
                fail ("--track-set needs N:ID=VALUE with a track number from 1, got \"" + text + "\"");
            juce::String error;
            const auto setting = readParameterSetting (text.fromFirstOccurrenceOf (":", false, false), error);
            if (! setting)
                fail (error);
            o.trackParameterValues.emplace_back ((int) *n, *setting);
        }
        else if (a == "--track-samples")
        {
            const auto setting = value();
            const auto n = readNumber (setting.upToFirstOccurrenceOf (":", false, false));
            if (! setting.contains (":") || ! n || *n != std::floor (*n) || *n < 1 || *n > std::numeric_limits<int>::max())
                fail ("--track-samples needs N:DIR with a track number from 1");
            o.trackSamples.emplace_back ((int) *n, argumentFile (setting.fromFirstOccurrenceOf (":", false, false)));
        }
        else if (a.startsWith ("--"))                   fail ("unknown option " + a);
        else                                            positional.add (a);
    }

    const auto anyMidiFile = midi != juce::File()
                             || std::any_of (o.tracks.begin(), o.tracks.end(), [] (const TrackFiles& t) { return t.midi != juce::File(); });
    if (midiNumbersGiven && ! anyMidiFile && o.mode != Options::Mode::demo)
        fail ("--midi-note and --midi-bpm need --midi or a .mid file in --track");

    // Demo mode returns with the other options parsed but unchecked.
    if (o.mode == Options::Mode::demo)
        return o;

    // A numbered option may name tracks 1 to the track count; a larger number fails.
    auto checkTrackNumbers = [&] (const char* option, auto& numbered)
    {
        for (const auto& entry : numbered)
            if (entry.first > (int) o.tracks.size())
                fail (juce::String (option) + " names track " + juce::String (entry.first) + " of " + juce::String (o.tracks.size()));
    };

    if (o.mode == Options::Mode::suggest)
    {
        // Any output, sample, sidechain, state or latency option fails here, since suggest only
        // reads its inputs.
        if (! positional.isEmpty() || ! o.samples.isEmpty() || hits != juce::File() || anyMidiFile || ! o.trackSamples.empty()
            || o.sidechain != juce::File() || o.state != juce::File() || o.saveState != juce::File() || o.keepLatency)
            fail ("--suggest takes one INPUT.wav, or --link with --track IN.wav, with --set, --track-set, --block and --quiet only");
        if (link)
        {
            if (suggestInput != juce::File())
                fail ("--suggest --link takes its inputs from --track");
            for (const auto& text : trackTexts)
            {
                const auto parts = trackParts (text);
                if (parts.size() != 1 || parts[0].isEmpty())
                    fail ("--suggest --link takes --track IN.wav, got \"" + text + "\"");
                // Suggest tracks hold only an input; output, hits and MIDI stay empty.
                o.tracks.push_back ({ argumentFile (parts[0]), {}, {}, {} });
            }
            if (o.tracks.size() < 2)
                fail ("--suggest --link needs at least two --track");
            checkTrackNumbers ("--track-set", o.trackParameterValues);
            return o;
        }
        // Single-track suggest needs its INPUT and refuses --track and --track-set.
        if (suggestInput == juce::File() || ! trackTexts.isEmpty() || ! o.trackParameterValues.empty())
            fail ("--suggest takes one INPUT.wav, or --link with --track IN.wav, with --set, --track-set, --block and --quiet only");
        o.tracks.push_back ({ suggestInput, {}, {}, {} });
        return o;
    }

    // Each --track value becomes an input, an output and optional hits and MIDI files.
    for (const auto& text : trackTexts)
        o.tracks.push_back (readTrack (text));

    if (link)
    {
        o.mode = Options::Mode::link;
        // Positional files and the single-track --hits and --midi are refused in linked mode.
        if (! positional.isEmpty() || hits != juce::File() || midi != juce::File())
            fail ("the linked mode takes its files from --track");
        if (o.tracks.size() < 2)
            fail ("the linked mode needs at least two --track");
        if (o.state != juce::File() || o.saveState != juce::File() || o.sidechain != juce::File())
            fail ("--state, --save-state and --sidechain work on a single track");
        checkTrackNumbers ("--track-samples", o.trackSamples);
        checkTrackNumbers ("--track-set", o.trackParameterValues);
        refuseClashes (o);
        return o;
    }

    // Without --link, any numbered track option fails.
    if (! o.tracks.empty() || ! o.trackSamples.empty() || ! o.trackParameterValues.empty())
        fail ("--track, --track-samples and --track-set need --link");
    // The usage text goes to stdout before the error goes to stderr.
    if (positional.size() != 2)
    {
        std::fputs (usageText().toRawUTF8(), stdout);
        fail ("needs INPUT.wav and OUTPUT.wav");
    }
    // The single track takes the --hits and --midi files as its extra outputs.
    o.tracks.push_back ({ argumentFile (positional[0]), argumentFile (positional[1]), hits, midi });
    refuseClashes (o);
    return o;
}

} // namespace vembrik::render
