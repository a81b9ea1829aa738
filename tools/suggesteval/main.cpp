// vembrik-suggest-eval: judges the threshold suggestion on a set of tracks
// with exact truth (vembrik-kit-tracks), beside the default settings and the
// best settings found by a sweep, as F1 of the played hits within ±10 ms.
#include "EvaluationSet.h"

#include "AnalysisPasses.h"
#include "ThresholdSuggestion.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <map>

using namespace vembrik;
using namespace vembrik::render;
using namespace vembrik::suggesteval;

namespace
{
    // Uses std::exit, so output already written to stdout is flushed before the status 2 exit.
    [[noreturn]] void fail (const juce::String& message)
    {
        std::fprintf (stderr, "vembrik-suggest-eval: %s\n", message.toRawUTF8());
        std::exit (2);
    }

    // Shared by every analysis and suggestion call, so all modes analyse in 512-sample blocks.
    constexpr int blockSize = 512;

    struct SweepPoint
    {
        float detail, retriggerMs, hpf, lpf;
    };

    // 3 filter pairs × 3 retrigger times × 21 detail steps from 0.00 to 1.00 = 189 points. The
    // filter pair varies slowest, so the first 63 points all use 58–20000 Hz.
    std::vector<SweepPoint> sweepGrid()
    {
        std::vector<SweepPoint> grid;
        for (auto filter : { std::pair { 58.0f, 20000.0f }, std::pair { 150.0f, 20000.0f }, std::pair { 58.0f, 2000.0f } })
            for (auto retrigger : { 15.0f, 40.0f, 80.0f })
                for (int d = 0; d <= 20; ++d)
                    grid.push_back ({ (float) d * 0.05f, retrigger, filter.first, filter.second });
        return grid;
    }

    // Converts plain values into settings for detail, retrigger, input HPF and input LPF.
    TrackSettings settingsOf (const SweepPoint& p)
    {
        return { settingOf (ParameterIndex::detail, p.detail), settingOf (ParameterIndex::retrigger, p.retriggerMs),
                 settingOf (ParameterIndex::inputHPF, p.hpf), settingOf (ParameterIndex::inputLPF, p.lpf) };
    }

    DecodedAudio readTrack (const EvaluationTrack& t)
    {
        auto audio = readAudioFile (t.file);
        if (! audio)
            fail ("cannot read " + t.file.getFullPathName());
        return std::move (*audio);
    }

    // Right, false and missed, for pooling: "30/2/1".
    juce::String counts (const OnsetScore& s)
    {
        return juce::String (s.correct) + "/" + juce::String (s.falseHits) + "/" + juce::String (s.missed);
    }

    // Per track: the default, the best detail alone, the best detail and
    // retrigger, and the best of all three with the filters.
    void sweep (const std::vector<EvaluationTrack>& tracks)
    {
        const auto grid = sweepGrid();
        std::printf ("track,kind,drum,default,best_detail,best_detail_retrigger,best_all,best_counts,best_setting\n");
        for (const auto& t : tracks)
        {
            const auto audio = readTrack (t);
            AnalysisPasses passes ({ &audio }, false, blockSize);
            // Run 0 is the track with no settings, that is the defaults; run i + 1 uses grid[i].
            // Each result is indexed first by run and then by track.
            std::vector<std::vector<TrackSettings>> runs { { {} } };
            for (const auto& p : grid)
                runs.push_back ({ settingsOf (p) });
            const auto results = passes.run (runs);

            const auto byDefault = scoreOnsets (results[0][0], t.strokes, t.truthTolerance).f1();
            double bestDetail = 0, bestRetrigger = 0, bestAll = -1;
            OnsetScore bestScore;
            juce::String bestSetting;
            for (size_t i = 0; i < grid.size(); ++i)
            {
                const auto score = scoreOnsets (results[i + 1][0], t.strokes, t.truthTolerance);
                const auto f1 = score.f1();
                const auto& p = grid[i];
                // Exact float comparison works here because the grid is built from these same
                // literals.
                const auto plainFilter = p.hpf == 58.0f && p.lpf == 20000.0f;
                // Each column widens the one before it: 15 ms retrigger with plain filters, then
                // any retrigger with plain filters, then everything. So best_all ≥
                // best_detail_retrigger ≥ best_detail.
                if (plainFilter && p.retriggerMs == 15.0f)
                    bestDetail = std::max (bestDetail, f1);
                if (plainFilter)
                    bestRetrigger = std::max (bestRetrigger, f1);
                // bestAll starts at -1, so the first point always sets bestSetting; the strict >
                // keeps the earliest grid point on ties.
                if (f1 > bestAll)
                {
                    bestAll = f1;
                    bestScore = score;
                    // Written as detail/retrigger/hpf-lpf, for example "0.35/40/150-20000".
                    bestSetting = juce::String (p.detail, 2) + "/" + juce::String ((int) p.retriggerMs) + "/" + juce::String ((int) p.hpf) + "-"
                                  + juce::String ((int) p.lpf);
                }
            }
            std::printf ("%s/%s,%s,%s,%.3f,%.3f,%.3f,%.3f,%s,%s\n", t.kit.toRawUTF8(), t.file.getFileName().toRawUTF8(), t.kind.toRawUTF8(),
                         t.drum.toRawUTF8(), byDefault, bestDetail, bestRetrigger, bestAll, counts (bestScore).toRawUTF8(), bestSetting.toRawUTF8());
            std::fflush (stdout);
        }
    }

    // Tracks grouped as they are analysed: each on its own, and each linked
    // set together.
    std::vector<std::vector<const EvaluationTrack*>> groupsOf (const std::vector<EvaluationTrack>& tracks, bool linkedSets)
    {
        // Without linkedSets there is one group per track. With linkedSets, tracks whose set is
        // "-" are left out, and the rest are grouped by set name in order of first appearance.
        std::vector<std::vector<const EvaluationTrack*>> groups;
        std::map<juce::String, size_t> sets;
        for (const auto& t : tracks)
        {
            if (! linkedSets)
                groups.push_back ({ &t });
            else if (t.set != "-")
            {
                if (sets.count (t.set) == 0)
                {
                    sets[t.set] = groups.size();
                    groups.emplace_back();
                }
                groups[sets[t.set]].push_back (&t);
            }
        }
        return groups;
    }

    // Every weighed event with its truth: the material the stroke odds are
    // fitted to (tools/suggesteval/fit_stroke_odds.py). A stroke is the event
    // nearest a true onset within ±10 ms; every other event is not.
    void features (const std::vector<EvaluationTrack>& tracks)
    {
        std::printf ("track,linked,onset,stroke");
        for (int f = 0; f < strokeFeatureCount; ++f)
            std::printf (",x%d", f);
        std::printf ("\n");
        for (auto linked : { false, true })
            for (const auto& group : groupsOf (tracks, linked))
            {
                // Every track is read before any address is taken, since a later push_back could
                // move the audio and leave earlier pointers dangling.
                std::vector<DecodedAudio> audio;
                for (auto* t : group)
                    audio.push_back (readTrack (*t));
                std::vector<SuggestionInput> inputs;
                for (size_t i = 0; i < group.size(); ++i)
                    inputs.push_back ({ group[i]->file.getFileName(), &audio[i], {} });
                const auto events = analyseEvents (inputs, linked, blockSize);
                for (size_t i = 0; i < group.size(); ++i)
                {
                    const auto& list = events[i];
                    std::vector<bool> isStroke (list.size());
                    // Each stroke marks its nearest event within the tolerance, and the earlier
                    // event wins a tie. Unlike scoreOnsets this matching is not one to one: two
                    // strokes can mark the same event.
                    for (auto s : group[i]->strokes)
                    {
                        auto nearest = -1;
                        for (size_t e = 0; e < list.size(); ++e)
                            if (std::abs (list[e].onsetSample - s) <= group[i]->truthTolerance
                                && (nearest < 0 || std::abs (list[e].onsetSample - s) < std::abs (list[(size_t) nearest].onsetSample - s)))
                                nearest = (int) e;
                        if (nearest >= 0)
                            isStroke[(size_t) nearest] = true;
                    }
                    for (size_t e = 0; e < list.size(); ++e)
                    {
                        std::printf ("%s/%s,%d,%lld,%d", group[i]->kit.toRawUTF8(), group[i]->file.getFileName().toRawUTF8(), linked ? 1 : 0,
                                     (long long) list[e].onsetSample, isStroke[e] ? 1 : 0);
                        for (auto x : strokeFeatures (list[e].evidence))
                            std::printf (",%.5f", x);
                        std::printf ("\n");
                    }
                }
                std::fflush (stdout);
            }
    }

    // Picks out each "--set X" pair from a space-separated option string; any setting that
    // readParameterSetting rejects ends the program with its error.
    TrackSettings settingsFrom (const juce::String& options)
    {
        TrackSettings settings;
        auto tokens = juce::StringArray::fromTokens (options, " ", {});
        for (int i = 0; i + 1 < tokens.size(); ++i)
            if (tokens[i] == "--set")
            {
                juce::String error;
                if (auto s = readParameterSetting (tokens[i + 1], error))
                    settings.push_back (*s);
                else
                    fail (error);
            }
        return settings;
    }

    // Each track alone: the default and its suggestion rendered; each linked
    // set also rendered linked with the default, with the tracks' own
    // suggestions and with the suggestion for the set.
    void suggest (const std::vector<EvaluationTrack>& tracks)
    {
        std::printf ("track,kind,drum,default,suggested,linked_default,linked_single_suggestions,linked_suggested,counts,options\n");
        std::map<const EvaluationTrack*, std::pair<OnsetScore, OnsetScore>> single;
        std::map<const EvaluationTrack*, TrackSettings> singleSettings;
        std::map<const EvaluationTrack*, juce::String> singleOptions;
        for (auto linked : { false, true })
            for (const auto& group : groupsOf (tracks, linked))
            {
                std::vector<DecodedAudio> audio;
                std::vector<const DecodedAudio*> pointers;
                for (auto* t : group)
                    audio.push_back (readTrack (*t));
                std::vector<SuggestionInput> inputs;
                for (size_t i = 0; i < group.size(); ++i)
                {
                    inputs.push_back ({ group[i]->file.getFileName(), &audio[i], {} });
                    pointers.push_back (&audio[i]);
                }
                const auto suggestions = suggestSettings (inputs, linked, blockSize, {});
                // Each defaults entry is an empty setting list, so run 0 renders every track at
                // its defaults.
                std::vector<TrackSettings> suggested, defaults (group.size()), singles;
                for (size_t i = 0; i < group.size(); ++i)
                {
                    suggested.push_back (settingsFrom (suggestedOptions (suggestions[i])));
                    singles.push_back (singleSettings[group[i]]);
                }

                AnalysisPasses passes (pointers, linked, blockSize);
                auto runs = std::vector<std::vector<TrackSettings>> { defaults, suggested };
                // Only the linked pass adds run 2, the tracks' own single-track suggestions
                // rendered together.
                if (linked)
                    runs.push_back (singles);
                const auto results = passes.run (runs);
                for (size_t i = 0; i < group.size(); ++i)
                {
                    const auto& t = *group[i];
                    auto score = [&] (size_t run) { return scoreOnsets (results[run][i], t.strokes, t.truthTolerance); };
                    if (! linked)
                    {
                        single[&t] = { score (0), score (1) };
                        singleSettings[&t] = suggested[i];
                        singleOptions[&t] = suggestedOptions (suggestions[i]);
                        // Members of a set are not printed here; they print once in the linked
                        // pass, with their single-track columns beside the linked ones.
                        if (t.set == "-")
                            std::printf ("%s/%s,%s,%s,%.3f,%.3f,,,,%s,%s\n", t.kit.toRawUTF8(), t.file.getFileName().toRawUTF8(), t.kind.toRawUTF8(),
                                         t.drum.toRawUTF8(), score (0).f1(), score (1).f1(), (counts (score (0)) + " " + counts (score (1))).toRawUTF8(),
                                         singleOptions[&t].toRawUTF8());
                    }
                    else
                        std::printf ("%s/%s,%s,%s,%.3f,%.3f,%.3f,%.3f,%.3f,%s,%s | %s\n", t.kit.toRawUTF8(), t.file.getFileName().toRawUTF8(),
                                     t.kind.toRawUTF8(), t.drum.toRawUTF8(), single[&t].first.f1(), single[&t].second.f1(), score (0).f1(), score (2).f1(),
                                     score (1).f1(),
                                     (counts (single[&t].first) + " " + counts (single[&t].second) + " " + counts (score (0)) + " " + counts (score (2)) + " "
                                      + counts (score (1))).toRawUTF8(),
                                     singleOptions[&t].toRawUTF8(), suggestedOptions (suggestions[i]).toRawUTF8());
                }
                std::fflush (stdout);
            }
    }

}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc < 3)
        fail ("usage: vembrik-suggest-eval suggest|features|sweep SET_DIR [HALF] [KIND]");

    const juce::String mode (argv[1]);
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    std::vector<EvaluationTrack> tracks;
    try
    {
        // The optional HALF and KIND arguments filter by exact match; a throw from
        // readEvaluationSet is turned into a fail with its message.
        for (auto& t : readEvaluationSet (folder))
            if ((argc < 4 || t.half == argv[3]) && (argc < 5 || t.kind == argv[4]))
                tracks.push_back (std::move (t));
    }
    catch (const std::exception& e)
    {
        fail (e.what());
    }

    // The mode is checked only after the set has loaded, so a bad set is reported before an
    // unknown mode.
    if (mode == "sweep")
        sweep (tracks);
    else if (mode == "suggest")
        suggest (tracks);
    else if (mode == "features")
        features (tracks);
    else
        fail ("unknown mode " + mode);
    return 0;
}
