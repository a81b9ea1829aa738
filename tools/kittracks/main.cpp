// vembrik-kit-tracks: mixes close-mic drum tracks with exact truth from the
// recorded kits of Debian's hydrogen-drumkits, in two halves of different
// kits: one to tune on, one held out to report on.
#include "TrackRecipes.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace vembrik;
using namespace vembrik::kittracks;

namespace
{
    // Recorded acoustic kits; no sample is shared between the halves.
    struct KitChoice
    {
        // Folder name under the kits directory, used in errors and the manifest and, through slug,
        // as the output subfolder.
        const char* folder;
        // Either "tune" or "held-out": the first output subfolder and a manifest column.
        const char* half;
    };
    // Seeds are handed out in this order, so adding or moving a kit changes every later kit's
    // tracks.
    constexpr KitChoice kits[] = {
        { "Millo_MultiLayered2", "tune" },
        { "Millo_MultiLayered3", "tune" },
        { "ColomboAcousticDrumkit", "tune" },
        { "Millo-Drums_v.1", "tune" },
        { "BJA_Pacific", "held-out" },
        { "The Black Pearl 1.0", "held-out" },
        { "ForzeeStereo", "held-out" },
        { "VariBreaks", "held-out" },
    };

    // One single-mic track to mix for every kit; drum and bleedFrom are role names that
    // instrumentFor resolves per kit.
    struct SingleTrack
    {
        TrackKind kind;
        const char* drum;
        const char* bleedFrom;  // nullptr: none
    };
    // Twenty-three tracks per kit; the size of this array also sets the seed stride between kits
    // in main.
    constexpr SingleTrack singleTracks[] = {
        { TrackKind::clean, "kick", nullptr },      { TrackKind::clean, "snare", nullptr },     { TrackKind::clean, "tom", nullptr },
        { TrackKind::dynamics, "kick", nullptr },   { TrackKind::dynamics, "snare", nullptr },  { TrackKind::dynamics, "tom", nullptr },
        { TrackKind::ramp, "snare", nullptr },      { TrackKind::ramp, "tom", nullptr },
        { TrackKind::rolls, "kick", nullptr },      { TrackKind::rolls, "snare", nullptr },     { TrackKind::rolls, "tom", nullptr },
        { TrackKind::flams, "snare", nullptr },     { TrackKind::flams, "tom", nullptr },
        { TrackKind::ringing, "tom", nullptr },     { TrackKind::ringing, "kick", nullptr },
        { TrackKind::bleed6, "tom", "snare" },      { TrackKind::bleed6, "snare", "tom" },
        { TrackKind::bleed12, "snare", "kick" },    { TrackKind::bleed12, "kick", "snare" },
        { TrackKind::bleed20, "kick", "snare" },    { TrackKind::bleed20, "tom", "kick" },
        { TrackKind::hiss, "snare", nullptr },      { TrackKind::hiss, "kick", nullptr },
    };

    // Every fatal error prints one line on stderr and exits with status 2.
    [[noreturn]] void fail (const juce::String& message)
    {
        std::fprintf (stderr, "vembrik-kit-tracks: %s\n", message.toRawUTF8());
        std::exit (2);
    }

    // Case-insensitive substring test against each word; true on the first word found.
    bool matches (const juce::String& name, std::initializer_list<const char*> words)
    {
        for (auto* w : words)
            if (name.containsIgnoreCase (w))
                return true;
        return false;
    }

    // The kit's kick, its plain snare, and its toms lowest first.
    struct KitDrums
    {
        const KitInstrument* kick = nullptr;
        const KitInstrument* snare = nullptr;
        std::vector<const KitInstrument*> toms;
    };

    // Each name is tested as a kick, then as a snare, then as a tom, and taken by the first test
    // that passes. The kick and snare slots keep their first match. Snares whose names hold roll,
    // rim, stick, dry or jazz are passed over.
    KitDrums drumsOf (const HydrogenKit& kit)
    {
        KitDrums d;
        for (const auto& i : kit.instruments)
        {
            if (d.kick == nullptr && matches (i.name, { "kick", "bassdrum", "bass drum" }))
                d.kick = &i;
            else if (d.snare == nullptr && matches (i.name, { "snare" }) && ! matches (i.name, { "roll", "rim", "stick", "dry", "jazz" }))
                d.snare = &i;
            else if (matches (i.name, { "tom" }))
                d.toms.push_back (&i);
        }
        // Low and floor toms first: they ring longest.
        std::stable_sort (d.toms.begin(), d.toms.end(), [] (auto* a, auto* b)
        {
            // Only floor or low against neither decides the order; every other pair compares
            // equal, so stable_sort keeps kit order within each group, e.g. [Hi Tom, Floor Tom,
            // Mid Tom] becomes [Floor Tom, Hi Tom, Mid Tom].
            return matches (a->name, { "floor", "low" }) && ! matches (b->name, { "floor", "low" });
        });
        return d;
    }

    // Writes a mono 24-bit WAV and beside it a truth CSV with one row per event, returning false
    // on the first failure; withFileExtension turns kick.wav into kick.truth.csv.
    bool writeTrack (const juce::File& wav, const TrackMix& mix)
    {
        juce::WavAudioFormat format;
        // Deleted first, since a JUCE output stream on an existing file writes from its end.
        wav.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (wav.createOutputStream());
        if (stream == nullptr)
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), mix.sampleRate(), 1, 24, {}, 0));
        if (writer == nullptr)
            return false;
        // After createWriterFor succeeds, the writer owns and deletes the stream, so the
        // unique_ptr gives it up.
        stream.release();
        // Where strokes, ring and bleed add up past full scale, the whole
        // track is lowered rather than clipped.
        auto audio = mix.buffer();
        // The gain goes on a copy, so the mix stays as placed and the truth levels stay relative;
        // e.g. a peak of 1.2 is scaled by 0.999 / 1.2 ≈ 0.83.
        const auto peak = audio.getMagnitude (0, audio.getNumSamples());
        if (peak > 0.999f)
            audio.applyGain (0.999f / peak);
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
        // Resetting the writer flushes and closes the WAV before the truth file is written.
        writer.reset();

        juce::String truth ("sample,kind,level_db\n");
        for (const auto& e : mix.truth())
            truth << juce::String (e.sample) << "," << eventKindName (e.kind) << "," << juce::String (e.levelDb, 2) << "\n";
        return wav.withFileExtension ("truth.csv").replaceWithText (truth);
    }

    // Keeps only lower-case letters and digits, so spaces, dots, dashes and underscores all
    // vanish.
    juce::String slug (const juce::String& name)
    {
        return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::String usage ("usage: vembrik-kit-tracks [--kits DIR] [--kit NAME]... [--take N] --out DIR");
    uint32_t take = 1;      // another take plays every track again with other dice
    juce::File kitsFolder ("/usr/share/hydrogen/data/drumkits"), out;
    juce::StringArray only;
    // Value options take the next argument. An unknown option, a missing value, or a --take that
    // is not all digits and at least 1 ends the run with the usage line.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        if ((a == "--kits" || a == "--out") && i + 1 < argc)
            (a == "--kits" ? kitsFolder : out) = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (a == "--kit" && i + 1 < argc)
            only.add (argv[++i]);
        else if (a == "--take" && i + 1 < argc && juce::String (argv[i + 1]).containsOnly ("0123456789") && juce::String (argv[i + 1]).getIntValue() >= 1)
            take = (uint32_t) juce::String (argv[++i]).getIntValue();
        else
            fail (usage);
    }
    // --out is required; the kits folder has a default.
    if (out == juce::File())
        fail (usage);
    // Each --kit name must match a folder in the kits list exactly.
    for (const auto& name : only)
        if (std::none_of (std::begin (kits), std::end (kits), [&] (const KitChoice& k) { return name == k.folder; }))
            fail ("--kit takes one of the set's kits, got \"" + name + "\"");
    if (! out.createDirectory())
        fail ("cannot create " + out.getFullPathName());

    juce::String manifest ("track,half,kit,drum,kind,set,rate\n");
    int written = 0;
    // Takes start 100000 seeds apart: take 1 starts at 1 and take 2 at 100001. Each kit uses 24
    // seeds, 23 single tracks plus the linked set, so eight kits use 192 and takes never overlap.
    uint32_t seed = 1 + (take - 1) * 100000;
    for (const auto& choice : kits)
    {
        // Seeds stay those of the whole set, so a kit's tracks are the same alone.
        const auto kitSeed = seed;
        // Advanced before the --kit filter, so a skipped kit still uses up its seeds.
        seed += (uint32_t) std::size (singleTracks) + 1;
        if (! only.isEmpty() && ! only.contains (choice.folder))
            continue;
        auto trackSeed = kitSeed;
        juce::String error;
        const auto kit = readHydrogenKit (kitsFolder.getChildFile (choice.folder).getChildFile ("drumkit.xml"), error);
        if (! kit)
            fail (error + " (install Debian's hydrogen-drumkits)");
        const auto drums = drumsOf (*kit);
        // The run stops if a kit lacks any one of kick, snare or tom.
        if (drums.kick == nullptr || drums.snare == nullptr || drums.toms.empty())
            fail (juce::String (choice.folder) + " lacks a kick, a snare or a tom");

        const auto folder = out.getChildFile (choice.half).getChildFile (slug (choice.folder));
        folder.createDirectory();
        // Writes one track and appends its manifest row, with the WAV path relative to --out; any
        // write failure ends the run.
        auto add = [&] (const TrackMix& mix, const juce::String& name, const juce::String& drum, const juce::String& kind, const juce::String& set)
        {
            const auto wav = folder.getChildFile (name + ".wav");
            if (! writeTrack (wav, mix))
                fail ("cannot write " + wav.getFullPathName());
            manifest << wav.getRelativePathFrom (out) << "," << choice.half << "," << choice.folder << "," << drum << "," << kind << ","
                     << set << "," << juce::String ((int) mix.sampleRate()) << "\n";
            ++written;
        };

        // Sounds at both rates, loaded once each.
        std::map<std::pair<const KitInstrument*, int>, DrumSound> sounds;
        // Cached per instrument and integer rate, so each sound loads once per rate; references
        // stay valid because std::map does not move its nodes on later insertions.
        auto sound = [&] (const KitInstrument* instrument, double rate) -> const DrumSound&
        {
            const auto key = std::make_pair (instrument, (int) rate);
            if (sounds.count (key) == 0)
            {
                auto loaded = loadDrumSound (*instrument, rate);
                if (! loaded)
                    fail ("cannot decode " + instrument->name + " of " + choice.folder);
                sounds.emplace (key, std::move (*loaded));
            }
            return sounds.at (key);
        };
        // Any role other than kick and snare maps to the first tom after sorting, which is a floor
        // or low tom when the kit has one.
        auto instrumentFor = [&] (const juce::String& drum)
        {
            return drum == "kick" ? drums.kick : drum == "snare" ? drums.snare : drums.toms.front();
        };

        for (const auto& t : singleTracks)
        {
            // The rate follows the seed's parity, even for 48 kHz and odd for 44.1 kHz, e.g. kit
            // seed 1 gives 44.1 kHz to the first track and 48 kHz to the second; own and bleed
            // sounds share it.
            const auto rate = (trackSeed % 2 == 0) ? 48000.0 : 44100.0;
            const auto* other = t.bleedFrom != nullptr ? &sound (instrumentFor (t.bleedFrom), rate) : nullptr;
            const auto mix = mixTrack (t.kind, sound (instrumentFor (t.drum), rate), other, rate, trackSeed++);
            add (mix, kindName (t.kind) + "-" + t.drum, t.drum, kindName (t.kind), "-");
        }

        // The linked set takes the kit's 24th seed.
        const auto rate = (trackSeed % 2 == 0) ? 48000.0 : 44100.0;
        // Kick, snare and at most two toms, so no more than four microphones, all with roles the
        // bleed table accepts.
        std::vector<KitMicrophone> microphones { { &sound (drums.kick, rate), "kick" }, { &sound (drums.snare, rate), "snare" } };
        for (size_t i = 0; i < std::min<size_t> (drums.toms.size(), 2); ++i)
            microphones.push_back ({ &sound (drums.toms[i], rate), "tom" });
        const auto set = mixLinkedSet (microphones, rate, trackSeed++);
        for (size_t m = 0; m < set.size(); ++m)
        {
            // Names come out as kick, snare, tom, then tom2 for the fourth microphone (m = 3 gives
            // 3 - 1 = 2).
            const auto drum = microphones[m].role + (m >= 3 ? juce::String (m - 1) : juce::String());
            // The set column holds the kit's slug, grouping the linked tracks; single tracks write
            // "-".
            add (set[m], "linked-" + drum, microphones[m].role, "linked", slug (choice.folder));
        }
    }

    // The manifest is written only after every kit has succeeded; an earlier failure exits without
    // it.
    if (! out.getChildFile ("manifest.csv").replaceWithText (manifest))
        fail ("cannot write the manifest");
    std::printf ("vembrik-kit-tracks: %d tracks in %s\n", written, out.getFullPathName().toRawUTF8());
    return 0;
}
