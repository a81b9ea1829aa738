/*
 * Suggests detection settings for each track. It renders a grid of settings, weighs the events
 * they fire, and then renders the best few candidates for real. GridAnalysis runs one pass over
 * every track for each filter and threshold point at the shortest retrigger. From all those hits,
 * plus passes without the link when tracks are linked, it builds each track's event inventory and
 * weighs each inventory against the others. suggestSettings then simulates longer retriggers with
 * holdRetrigger and scores candidates by expected F1 against an inventory that trusts what your
 * setting fires. It renders the top alternatives beside your setting, and finally renders yours,
 * the choice and the rows of a table.
 */
#include "ThresholdSuggestion.h"

#include "SettingSearch.h"
#include "engine/ParameterTable.h"

#include <cmath>
#include <map>

namespace vembrik::render
{

namespace
{
    // Each track snaps every grid threshold to its own ladder's nearest step, so the steps
    // actually used need not be exactly 1 dB apart.
    constexpr float gridSpacingDb = 1.0f;
    constexpr float analysisRetriggerMs = 8.0f;             // the shortest there is: every onset shows
    // Retriggers tried besides yours. They are simulated from the 8 ms grid passes with
    // holdRetrigger rather than rendered.
    constexpr float retriggerChoicesMs[] { 15.0f, 25.0f, 40.0f, 60.0f, 80.0f };
    constexpr float retriggerBelowStrokes = 0.8f;           // of the shortest stroke interval
    constexpr float bleedHighPassHz = 150.0f;               // above a kick's body
    constexpr float bleedLowPassHz = 2000.0f;               // below a snare's wires and a cymbal's wash
    // Candidates within this much of the best F1 count as ties. The ties are settled by your
    // filter first, then the retrigger nearest yours, then the middle threshold.
    constexpr double nearlyEqual = 0.005;                   // expected F1 this close counts as the same
    // A candidate that drops more than half of your setting's hits is refused if any dropped event
    // has odds at or above this.
    constexpr float clearlyNotStroke = 0.2f;
    // The table rows are spread evenly in threshold, from the ladder's first step to its deepest.
    constexpr int tableRows = 8;
    // This count includes the grid's own choice, which is always the first setting tried.
    constexpr int alternatives = 3;                         // settings per track rendered for real before the choice
    constexpr float alternativesApartDb = 3.0f;         // in threshold, so that they fire different events

    // Gives the parameter's value in the user's settings, or its default. When the id appears more
    // than once, the last match wins, since the loop keeps overwriting.
    float valueIn (const TrackSettings& settings, ParameterIndex index)
    {
        auto value = defaultValueOf (index);
        for (const auto& s : settings)
            if (s.definition == &definitionOf (index))
                value = s.plainValue;
        return value;
    }

    // Your current setting: the ladder's baseline step, built from your sensitivity and detail,
    // together with your retrigger and filters.
    DetectionSetting yoursOf (const TrackSettings& settings, const DepthLadder& ladder)
    {
        return { ladder[ladder.baseline()], valueIn (settings, ParameterIndex::retrigger), valueIn (settings, ParameterIndex::inputHPF),
                 valueIn (settings, ParameterIndex::inputLPF) };
    }

    // The five detection parameters of `s` are appended after the user's own list, so every other
    // parameter the user set is carried into each pass. valueIn, reading such a list, would return
    // the appended values.
    TrackSettings passSettings (const TrackSettings& user, const DetectionSetting& s)
    {
        auto settings = user;
        settings.push_back (settingOf (ParameterIndex::detail, s.depth.detail));
        settings.push_back (settingOf (ParameterIndex::sensitivity, s.depth.sensitivity));
        settings.push_back (settingOf (ParameterIndex::retrigger, s.retriggerMs));
        settings.push_back (settingOf (ParameterIndex::inputHPF, s.highPassHz));
        settings.push_back (settingOf (ParameterIndex::inputLPF, s.lowPassHz));
        return settings;
    }

    // One track as the analysis sees it.
    struct TrackAnalysis
    {
        // Points into the caller's inputs.
        const SuggestionInput* input = nullptr;
        std::unique_ptr<DepthLadder> ladder;
        std::unique_ptr<TrackSignal> signal;
        std::unique_ptr<EventInventory> inventory;
        std::unique_ptr<EventInventory> judged;         // the odds the choice weighs, see `withBenefitOfDoubt`
        DetectionSetting yours;
        std::vector<std::pair<float, float>> filters;       // high-pass, low-pass; the first is yours
    };

    // One point of the search: an index into the track's filters, an index into the grid's points,
    // a retrigger simulated from the grid hits, and the expected F1 against the judged inventory.
    struct Candidate
    {
        int filter = 0, point = 0;
        float retriggerMs = 0;
        double quality = 0;
    };

    // Compares the five fields exactly, as floats. thresholdDb is not compared.
    bool sameSetting (const DetectionSetting& a, const DetectionSetting& b)
    {
        return a.depth.detail == b.depth.detail && a.depth.sensitivity == b.depth.sensitivity && a.retriggerMs == b.retriggerMs
               && a.highPassHz == b.highPassHz && a.lowPassHz == b.lowPassHz;
    }

    juce::String decibelText (float db)     { return juce::String (db, 1) + " dB"; }

    // For example, 150 and 2000 give "150Hz-2.0kHz".
    juce::String filterText (float hpf, float lpf)
    {
        return juce::String (juce::roundToInt (hpf)) + "Hz-" + juce::String (lpf / 1000.0f, 1) + "kHz";
    }

    // A hit whose nearest event is missing, or already counted, is counted as noise. Two hits on
    // one event therefore show as one of its kind and one noise. quality instead uses the pairing
    // inside expectedQuality.
    SettingRow countRow (const std::vector<RenderedHit>& hits, const EventInventory& inventory, const DetectionSetting& setting)
    {
        SettingRow row { setting, (int) hits.size() };
        const auto& events = inventory.events();
        std::vector<bool> counted (events.size());
        for (const auto& h : hits)
        {
            const auto e = inventory.find (h.onsetSample);
            if (e < 0 || counted[(size_t) e])
            {
                ++row.byKind[(size_t) EventKind::noise];
                continue;
            }
            counted[(size_t) e] = true;
            ++row.byKind[(size_t) events[(size_t) e].kind];
            row.unsure += events[(size_t) e].unsure() ? 1 : 0;
        }
        row.quality = expectedQuality (hits, inventory).f1();
        return row;
    }

    // "Other events" means every hit outside the stroke kind, noise included. The retrigger and
    // filter clauses appear only where the suggestion differs from your setting.
    juce::String describeChoice (const TrackAnalysis& t, const SettingRow& yours, const SettingRow& suggested, const TrackSuggestion& s)
    {
        const auto strokes = [] (const SettingRow& r) { return r.byKind[(size_t) EventKind::stroke]; };
        const auto others = [&] (const SettingRow& r) { return r.hits - strokes (r); };
        juce::String reason;
        reason << "fires " << strokes (suggested) << " of the " << s.eventsByKind[(size_t) EventKind::stroke] << " likely strokes (your setting "
               << strokes (yours) << ") and " << others (suggested) << " other events (your setting " << others (yours) << ")";

        const auto& to = suggested.setting;
        if (to.retriggerMs > t.yours.retriggerMs)
            reason << "; retrigger " << juce::String (to.retriggerMs, 0) << " ms holds back the ring's re-fires"
                   << (s.shortestStrokeMs < 1.0e8f ? ", below the shortest stroke interval (" + juce::String (s.shortestStrokeMs, 0) + " ms)" : juce::String());
        else if (to.retriggerMs < t.yours.retriggerMs)
            reason << "; retrigger " << juce::String (to.retriggerMs, 0) << " ms lets strokes " << juce::String (s.shortestStrokeMs, 0) << " ms apart through";
        if (to.highPassHz != t.yours.highPassHz)
            reason << "; the " << juce::String (to.highPassHz, 0) << " Hz high-pass keeps a lower drum's bleed out (it also shapes the hits' levels)";
        if (to.lowPassHz != t.yours.lowPassHz)
            reason << "; the " << juce::String (to.lowPassHz / 1000.0f, 0) << " kHz low-pass keeps a brighter drum's bleed out (it also shapes the hits' levels)";
        return reason;
    }

    // Returns nothing for zero, so the reason gets no extra clause. Otherwise it returns a clause
    // that starts with "; ", ready to append.
    juce::String describeUnsure (int unsure)
    {
        if (unsure == 0)
            return {};
        return "; " + juce::String (unsure) + (unsure == 1 ? " event sounds" : " events sound") + " too much like both a stroke and something else to be sure";
    }

// The grid's passes over every track and the events they found, weighed.
class GridAnalysis
{
public:
    // passesAfter is the number of passes the caller will run on `passes` afterwards, so the
    // progress total covers the whole job. suggestSettings passes 1 + 3 + 2 + 8 = 14: the four
    // trial passes and the ten final ones.
    GridAnalysis (const std::vector<SuggestionInput>& inputs, bool linked, int blockSize, const std::function<void (int, int)>& progress,
                  int passesAfter)
    {
        std::vector<const DecodedAudio*> audio;
        tracks.resize (inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            auto& t = tracks[i];
            t.input = &inputs[i];
            t.ladder = std::make_unique<DepthLadder> (inputs[i].audio->sampleRate, valueIn (inputs[i].settings, ParameterIndex::sensitivity),
                                                      valueIn (inputs[i].settings, ParameterIndex::detail));
            t.signal = std::make_unique<TrackSignal> (*inputs[i].audio);
            t.yours = yoursOf (inputs[i].settings, *t.ladder);
            // filters[0] is always your own pair. Candidate::filter 0 and gridHits with filter 0
            // both rely on that.
            t.filters.push_back ({ t.yours.highPassHz, t.yours.lowPassHz });
            audio.push_back (inputs[i].audio);
        }

        // The filter choices: yours, a high-pass above a kick's body, a low-pass
        // below a snare's wires; each only where it differs from yours for some track.
        // Linked, bleed is the link's to keep out, and a filter would change
        // the levels the tracks compare: the filters stay yours.
        const auto raiseHighPass = ! linked && std::any_of (tracks.begin(), tracks.end(), [] (auto& t) { return t.yours.highPassHz < bleedHighPassHz; });
        const auto lowerLowPass = ! linked && std::any_of (tracks.begin(), tracks.end(), [] (auto& t) { return t.yours.lowPassHz > bleedLowPassHz; });
        // Each extra filter is added to every track, even one whose own filter already passes the
        // test, in which case the entry equals yours. This way every track has the same number of
        // filters, and filter f names the same pass for all of them.
        for (auto& t : tracks)
        {
            if (raiseHighPass)  t.filters.push_back ({ std::max (t.yours.highPassHz, bleedHighPassHz), t.yours.lowPassHz });
            if (lowerLowPass)   t.filters.push_back ({ t.yours.highPassHz, std::min (t.yours.lowPassHz, bleedLowPassHz) });
        }
        // The count is taken from the first track, which works because the loop above gives every
        // track the same count.
        filterCount = tracks.front().filters.size();

        // The grid's thresholds, about 1 dB apart, and your own setting; each
        // track takes the step of its ladder nearest each.
        const auto& first = *tracks.front().ladder;
        // Runs from the first track's first-step threshold down to half a step past its deepest.
        // With -10 dB and -20.3 dB, this gives -10, -11, … -20: eleven points.
        for (auto db = first[0].thresholdDb; db >= first[first.deepest()].thresholdDb - 0.5f * gridSpacingDb; db -= gridSpacingDb)
        {
            std::vector<int> steps;
            for (auto& t : tracks)
                steps.push_back (t.ladder->nearest (db, 0, t.ladder->deepest()));
            points.push_back (steps);
        }
        std::vector<int> yours;
        for (auto& t : tracks)
            yours.push_back (t.ladder->baseline());
        points.push_back (yours);
        // Your point is appended last. suggestSettings starts from this index as its default
        // choice.
        yoursPoint = (int) points.size() - 1;

        passes = std::make_unique<AnalysisPasses> (audio, linked, blockSize);
        if (linked)
            unlinkedPasses = std::make_unique<AnalysisPasses> (audio, false, blockSize);
        // For example, with 3 filters and 12 points, linked, the total is 36 + 3 + passesAfter.
        const auto total = (int) (filterCount * points.size()) + (linked ? (int) filterCount : 0) + passesAfter;
        // The reported count adds up the passes run on both runners, so progress keeps moving
        // through the unlinked passes too. The int argument is ignored.
        auto report = [this, total, progress] (int)
        {
            if (progress)
                progress (passes->passesRun() + (unlinkedPasses != nullptr ? unlinkedPasses->passesRun() : 0), total);
        };
        passes->onProgress = report;

        // Runs are ordered filter by filter: run f · points.size() + p, the order gridHits indexes
        // by. Every track uses the 8 ms analysis retrigger, so longer holds can be simulated from
        // these hits.
        std::vector<std::vector<TrackSettings>> gridRuns;
        for (size_t f = 0; f < filterCount; ++f)
            for (const auto& point : points)
            {
                std::vector<TrackSettings> run;
                for (size_t i = 0; i < tracks.size(); ++i)
                    run.push_back (passSettings (inputs[i].settings, settingAt (i, f, point[i], analysisRetriggerMs)));
                gridRuns.push_back (run);
            }
        grid = passes->run (gridRuns);

        // Linked, another track's louder onset keeps bleed from firing at
        // all; the events come from passes without the link as well.
        std::vector<AnalysisPasses::Hits> unlinked;
        if (linked)
        {
            unlinkedPasses->onProgress = report;
            std::vector<std::vector<TrackSettings>> runs;
            // One unlinked pass per filter, with every track at its deepest step.
            for (size_t f = 0; f < filterCount; ++f)
            {
                std::vector<TrackSettings> run;
                for (size_t i = 0; i < tracks.size(); ++i)
                    run.push_back (passSettings (inputs[i].settings, settingAt (i, f, tracks[i].ladder->deepest(), analysisRetriggerMs)));
                runs.push_back (run);
            }
            unlinked = unlinkedPasses->run (runs);
        }

        // Track i's inventory is built from its hits in every pass, the grid passes first and then
        // the unlinked ones.
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            std::vector<const std::vector<RenderedHit>*> all;
            for (const auto& pass : grid)
                all.push_back (&pass[i]);
            for (const auto& pass : unlinked)
                all.push_back (&pass[i]);
            tracks[i].inventory = std::make_unique<EventInventory> (*tracks[i].signal, all);
        }
        // Weighing needs every track's inventory, so it runs only after all of them are built.
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            std::vector<const EventInventory*> others;
            for (size_t j = 0; j < tracks.size(); ++j)
                if (j != i)
                    others.push_back (tracks[j].inventory.get());
            tracks[i].inventory->weigh (others);
        }
    }

    // step indexes the track's own ladder, and filter indexes its filters list.
    DetectionSetting settingAt (size_t track, size_t filter, int step, float retriggerMs) const
    {
        const auto& t = tracks[track];
        return { (*t.ladder)[step], retriggerMs, t.filters[filter].first, t.filters[filter].second };
    }

    const std::vector<RenderedHit>& gridHits (size_t filter, int point, size_t track) const
    {
        return grid[filter * points.size() + (size_t) point][track];
    }

    std::vector<TrackAnalysis> tracks;
    std::vector<std::vector<int>> points;   // [point][track]: ladder steps
    int yoursPoint = 0;
    size_t filterCount = 0;
    std::unique_ptr<AnalysisPasses> passes, unlinkedPasses;
    std::vector<AnalysisPasses::Hits> grid;  // [filter · points + point][track]
};

} // namespace

// Detail is always written, and the other parameters only where they differ from `from`. With
// detail 0.5 and only the retrigger changed to 25, this gives "--set detail=0.5 --set
// retrigger=25".
juce::String DetectionSetting::asOptions (const DetectionSetting& from) const
{
    juce::String text ("--set detail=" + plainNumber (depth.detail));
    if (depth.sensitivity != from.depth.sensitivity)
        text << " --set sensitivity=" << plainNumber (depth.sensitivity);
    if (retriggerMs != from.retriggerMs)
        text << " --set retrigger=" << plainNumber (retriggerMs);
    if (highPassHz != from.highPassHz)
        text << " --set inputHPF=" << plainNumber (highPassHz);
    if (lowPassHz != from.lowPassHz)
        text << " --set inputLPF=" << plainNumber (lowPassHz);
    return text;
}

std::vector<std::vector<InventoryEvent>> analyseEvents (const std::vector<SuggestionInput>& inputs, bool linked, int blockSize)
{
    // Runs only the grid, with no progress callback and no passes after, then returns each track's
    // weighed events.
    const GridAnalysis analysis (inputs, linked, blockSize, {}, 0);
    std::vector<std::vector<InventoryEvent>> events;
    for (const auto& t : analysis.tracks)
        events.push_back (t.inventory->events());
    return events;
}

std::vector<TrackSuggestion> suggestSettings (const std::vector<SuggestionInput>& inputs, bool linked, int blockSize,
                                              const std::function<void (int, int)>& progress)
{
    GridAnalysis analysis (inputs, linked, blockSize, progress, 1 + alternatives + 2 + tableRows);
    auto& tracks = analysis.tracks;
    const auto& points = analysis.points;
    const auto yoursPoint = analysis.yoursPoint;
    const auto filterCount = analysis.filterCount;
    auto& passes = *analysis.passes;
    auto gridHits = [&] (size_t f, int point, size_t track) -> const std::vector<RenderedHit>& { return analysis.gridHits (f, point, track); };

    // Each track's choice from the grid.
    std::vector<TrackSuggestion> results (tracks.size());
    std::vector<std::vector<DetectionSetting>> candidatesTried;
    std::vector<DetectionSetting> chosen;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        auto& t = tracks[i];
        auto& result = results[i];
        const auto rate = t.inventory->sampleRate();
        result.name = inputs[i].name;
        result.yours = t.yours;
        result.noiseFloorDb = t.signal->noiseFloorDb();
        result.shortestStrokeMs = t.inventory->shortestStrokeIntervalMs();
        for (const auto& e : t.inventory->events())
        {
            ++result.eventsByKind[(size_t) e.kind];
            result.unsureEvents += e.unsure() ? 1 : 0;
        }

        // Your retrigger comes first, then each listed value up to 0.8 of the shortest stroke
        // interval. With 40 ms between the closest strokes, the limit is 32 ms, so 15 and 25 ms
        // join.
        std::vector<float> retriggers { t.yours.retriggerMs };
        for (auto ms : retriggerChoicesMs)
            if (ms != t.yours.retriggerMs && ms <= retriggerBelowStrokes * result.shortestStrokeMs)
                retriggers.push_back (ms);

        // Your hits come from filter 0 at your point, rendered at 8 ms and then held back to your
        // retrigger.
        const auto yoursHits = holdRetrigger (gridHits (0, yoursPoint, i), t.yours.retriggerMs, rate);
        // Every event your setting fires counts as at least yoursLeastOdds likely, so dropping
        // such an event costs at least that much in misses. All later scoring of this track uses
        // this judged inventory.
        t.judged = std::make_unique<EventInventory> (withBenefitOfDoubt (*t.inventory, yoursHits, yoursLeastOdds));
        const auto& inventory = *t.judged;
        const auto yoursQuality = expectedQuality (yoursHits, inventory).f1();
        const auto yoursFired = (int) yoursHits.size();

        std::vector<Candidate> candidates;
        for (size_t f = 0; f < filterCount; ++f)
            for (int p = 0; p < (int) points.size(); ++p)
                for (auto ms : retriggers)
                {
                    const auto hits = holdRetrigger (gridHits (f, p, i), ms, rate);
                    // Never drop most of what your setting fires unless it is clearly not strokes.
                    const auto dropped = eventsDropped (yoursHits, hits, inventory);
                    // For example, if your setting fires 10 hits and a candidate drops 6 events,
                    // then 12 > 10. That candidate is kept only if every dropped event's odds are
                    // below 0.2.
                    if ((int) dropped.size() * 2 > yoursFired
                        && std::any_of (dropped.begin(), dropped.end(), [&] (int e) { return inventory.events()[(size_t) e].odds >= clearlyNotStroke; }))
                        continue;
                    candidates.push_back ({ (int) f, p, ms, expectedQuality (hits, inventory).f1() });
                }

        // A filter is meant for another drum's bleed, and it changes the
        // levels of every hit too: it counts only where the track has bleed
        // and it beats the best with your filter by the margin.
        auto bestQuality = [&] (bool yourFilter)
        {
            // Returns 0 when no candidate has that kind of filter.
            double q = 0;
            for (const auto& c : candidates)
                if ((c.filter == 0) == yourFilter)
                    q = std::max (q, c.quality);
            return q;
        };
        // Filters other than yours stay only when the track has bleed events and their best
        // quality reaches yours-filter's best plus suggestionMargin.
        if (result.eventsByKind[(size_t) EventKind::bleed] == 0 || bestQuality (false) < bestQuality (true) + suggestionMargin)
            candidates.erase (std::remove_if (candidates.begin(), candidates.end(), [] (auto& c) { return c.filter != 0; }), candidates.end());

        const auto best = std::max_element (candidates.begin(), candidates.end(), [] (auto& a, auto& b) { return a.quality < b.quality; });
        // Your setting is the default. It is replaced only when the best candidate beats it by
        // suggestionMargin and also reaches unsureQuality.
        auto choice = Candidate { 0, yoursPoint, t.yours.retriggerMs, yoursQuality };
        if (best != candidates.end() && best->quality >= yoursQuality + suggestionMargin && best->quality >= unsureQuality)
        {
            // Among the nearly best: your filter, then the retrigger nearest
            // yours, then the threshold midway in the range that does as well.
            std::vector<Candidate> near;
            for (const auto& c : candidates)
                if (c.quality >= best->quality - nearlyEqual)
                    near.push_back (c);
            // Takes the lowest filter index among the ties, so your filter, index 0, wins whenever
            // it is among them.
            const auto filter = std::min_element (near.begin(), near.end(), [] (auto& a, auto& b) { return a.filter < b.filter; })->filter;
            near.erase (std::remove_if (near.begin(), near.end(), [&] (auto& c) { return c.filter != filter; }), near.end());
            // Distance is measured as a ratio, not in ms. With yours at 20 ms, 25 ms (|ln 1.25| ≈
            // 0.22) is nearer than 15 ms (|ln 0.75| ≈ 0.29).
            auto distance = [&] (float ms) { return std::abs (std::log (ms / t.yours.retriggerMs)); };
            const auto ms = std::min_element (near.begin(), near.end(), [&] (auto& a, auto& b) { return distance (a.retriggerMs) < distance (b.retriggerMs); })->retriggerMs;
            near.erase (std::remove_if (near.begin(), near.end(), [&] (auto& c) { return c.retriggerMs != ms; }), near.end());

            auto db = [&] (const Candidate& c) { return (*t.ladder)[points[(size_t) c.point][i]].thresholdDb; };
            auto [lo, hi] = std::minmax_element (near.begin(), near.end(), [&] (auto& a, auto& b) { return db (a) < db (b); });
            // Takes the midpoint between the highest and lowest remaining threshold, then picks
            // the tie nearest it. With ties from -12 to -18 dB, the one nearest -15 dB wins, and
            // min_element keeps the first on equal distance.
            const auto middle = 0.5f * (db (*lo) + db (*hi));
            choice = *std::min_element (near.begin(), near.end(), [&] (auto& a, auto& b) { return std::abs (db (a) - middle) < std::abs (db (b) - middle); });
        }
        // The next best settings that differ, tried for real beside it:
        // linked, the other tracks' settings change what this one fires.
        auto settingOf = [&] (const Candidate& c) { return analysis.settingAt (i, (size_t) c.filter, points[(size_t) c.point][i], c.retriggerMs); };
        std::vector<DetectionSetting> tried { settingOf (choice) };
        // tried starts with the choice. Alternatives are sought only when the choice differs from
        // yours, so an unchanged track offers just your setting.
        if (choice.point != yoursPoint || choice.retriggerMs != t.yours.retriggerMs || choice.filter != 0)
        {
            // The sort is stable, so equal qualities keep the grid's order.
            std::stable_sort (candidates.begin(), candidates.end(), [] (auto& a, auto& b) { return a.quality > b.quality; });
            for (const auto& c : candidates)
            {
                // At most `alternatives` settings are tried, the choice included, and each must
                // still beat yours by the margin.
                if ((int) tried.size() >= alternatives || c.quality < yoursQuality + suggestionMargin)
                    break;
                const auto setting = settingOf (c);
                // An alternative must lie at least 3 dB in threshold from every setting already
                // taken. A candidate that differs only in filter or retrigger at the same
                // threshold is skipped.
                const auto apart = std::all_of (tried.begin(), tried.end(), [&] (const DetectionSetting& d)
                {
                    return std::abs (d.depth.thresholdDb - setting.depth.thresholdDb) >= alternativesApartDb;
                });
                if (apart)
                    tried.push_back (setting);
            }
        }
        candidatesTried.push_back (tried);
    }

    // Your setting and each track's alternatives, for real: pass k takes
    // every track's k-th (or its last); each track keeps the one that did best.
    std::vector<std::vector<TrackSettings>> trialRuns (1 + alternatives);
    // Pass 0 gives every track its own setting. Pass k gives each track its k-th tried setting, or
    // its last one when it has fewer, so a track with one setting renders it in passes 1 to 3.
    for (size_t k = 0; k < trialRuns.size(); ++k)
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            const auto& tried = candidatesTried[i];
            trialRuns[k].push_back (passSettings (inputs[i].settings, k == 0 ? tracks[i].yours : tried[std::min (k - 1, tried.size() - 1)]));
        }
    const auto trials = passes.run (trialRuns);
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& inventory = *tracks[i].judged;
        // Your setting gets half the margin as a head start, so a rendered alternative must beat
        // it by more than that.
        auto bestQuality = expectedQuality (trials[0][i], inventory).f1() + suggestionMargin / 2;
        auto choice = tracks[i].yours;
        // The strict > keeps the earlier setting on ties, and the grid's choice comes first.
        for (size_t k = 0; k < candidatesTried[i].size(); ++k)
        {
            const auto q = expectedQuality (trials[k + 1][i], inventory).f1();
            if (q > bestQuality)
            {
                bestQuality = q;
                choice = candidatesTried[i][k];
            }
        }
        chosen.push_back (choice);
    }

    // Both settings for real, and the table's rows, each a pass over every track.
    std::vector<std::vector<TrackSettings>> finalRuns (2 + tableRows);
    std::vector<std::vector<DetectionSetting>> rowSettings (2 + tableRows);
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& t = tracks[i];
        const auto& c = chosen[i];
        rowSettings[0].push_back (t.yours);
        rowSettings[1].push_back (c);
        const auto& ladder = *t.ladder;
        // Finds the index of the choice's filter pair in the track's list. The choice either came
        // from that list through settingAt or is yours, whose pair is filters[0].
        const auto filter = std::find (t.filters.begin(), t.filters.end(), std::pair { c.highPassHz, c.lowPassHz }) - t.filters.begin();
        for (int r = 0; r < tableRows; ++r)
        {
            // For example, with ladder[0] at -10 dB and the deepest step at -31 dB, the rows sit
            // at -10, -13, … -31 dB, each snapped to the nearest step.
            const auto db = ladder[0].thresholdDb + (ladder[ladder.deepest()].thresholdDb - ladder[0].thresholdDb) * (float) r / (float) (tableRows - 1);
            rowSettings[(size_t) (2 + r)].push_back (analysis.settingAt (i, (size_t) filter, ladder.nearest (db, 0, ladder.deepest()), c.retriggerMs));
        }
    }
    for (size_t r = 0; r < finalRuns.size(); ++r)
        for (size_t i = 0; i < tracks.size(); ++i)
            finalRuns[r].push_back (passSettings (inputs[i].settings, rowSettings[r][i]));
    const auto checked = passes.run (finalRuns);

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        auto& result = results[i];
        const auto& yours = tracks[i].yours;
        const auto& inventory = *tracks[i].judged;
        auto yoursRow = countRow (checked[0][i], inventory, yours);
        auto chosenRow = countRow (checked[1][i], inventory, chosen[i]);
        yoursRow.isYours = true;
        result.yourQuality = yoursRow.quality;

        // Records whether the grid stage proposed any change at all. This picks between the two
        // reasons for keeping yours.
        const auto proposed = ! sameSetting (candidatesTried[i].front(), yours);
        // Even after the trials picked a setting, it must beat yours by half the margin in the
        // final render, or your setting is kept.
        auto keepsYours = sameSetting (chosen[i], yours) || chosenRow.quality < yoursRow.quality + suggestionMargin / 2;
        if (inventory.events().empty())
            result.reason = "nothing fires even at the deepest setting";
        else if (keepsYours && proposed)
            result.reason = "the settings the analysis found did no better than yours when rendered, so yours stays";
        else if (keepsYours)
            result.reason = yoursRow.quality >= unsureQuality
                                ? "nothing tried beats your setting by a clear margin (expected F1 " + juce::String (yoursRow.quality, 2) + ")"
                                : "the events sound too much alike to do better than your setting safely";
        else
            result.reason = describeChoice (tracks[i], yoursRow, chosenRow, result);
        // result.suggested is set only when the track has events. suggestedOptions prints
        // "nothing" when it holds no value.
        if (! inventory.events().empty())
        {
            result.suggested = keepsYours ? yours : chosen[i];
            result.reason << describeUnsure (result.unsureEvents);
        }
        result.suggestedQuality = keepsYours ? yoursRow.quality : chosenRow.quality;

        // Your setting and the suggestion appear once each; the other rows
        // show the suggestion's filter and retrigger from shallow to deep.
        yoursRow.isSuggestion = keepsYours && result.suggested.has_value();
        chosenRow.isSuggestion = true;
        result.table.push_back (yoursRow);
        if (! keepsYours)
            result.table.push_back (chosenRow);
        for (int r = 0; r < tableRows; ++r)
        {
            const auto& setting = rowSettings[(size_t) (2 + r)][i];
            // A row whose setting is already in the table is left out, so yours and the choice
            // each appear once.
            const auto shown = std::any_of (result.table.begin(), result.table.end(), [&] (const SettingRow& row) { return sameSetting (row.setting, setting); });
            if (! shown)
                result.table.push_back (countRow (checked[(size_t) (2 + r)][i], inventory, setting));
        }
        // The rows run from the highest threshold to the lowest. The sort is stable, so on equal
        // thresholds your row stays ahead of the choice.
        std::stable_sort (result.table.begin(), result.table.end(), [] (const SettingRow& a, const SettingRow& b)
        {
            return a.setting.depth.thresholdDb > b.setting.depth.thresholdDb;
        });
    }
    return results;
}

juce::String describeSuggestion (const TrackSuggestion& s)
{
    juce::String text;
    auto count = [&] (EventKind k) { return s.eventsByKind[(size_t) k]; };
    // The total is the sum over every event kind.
    int events = 0;
    for (auto n : s.eventsByKind)
        events += n;
    text << "events at any setting: " << events << " (" << count (EventKind::stroke) << " likely strokes, " << count (EventKind::ring) << " ring, "
         << count (EventKind::bleed) << " bleed, " << count (EventKind::noise) << " noise; " << s.unsureEvents << " unsure; noise floor "
         << decibelText (s.noiseFloorDb) << ")\n";

    text << "  detail  sensitivity  threshold  retrigger  filter          hits  strokes  ring  bleed  noise  unsure  expected F1\n";
    for (const auto& row : s.table)
    {
        // snprintf cuts off a row longer than the buffer rather than overrunning it.
        char line[240];
        std::snprintf (line, sizeof (line), "  %6.3f  %11.3f  %6.1f dB  %6.0f ms  %-14s %5d  %7d  %4d  %5d  %5d  %6d  %11.2f%s%s\n", row.setting.depth.detail,
                       row.setting.depth.sensitivity, row.setting.depth.thresholdDb, row.setting.retriggerMs,
                       filterText (row.setting.highPassHz, row.setting.lowPassHz).toRawUTF8(), row.hits, row.byKind[(size_t) EventKind::stroke],
                       row.byKind[(size_t) EventKind::ring], row.byKind[(size_t) EventKind::bleed], row.byKind[(size_t) EventKind::noise], row.unsure,
                       row.quality, row.isYours ? "  your setting" : "", row.isSuggestion ? "  suggested" : "");
        text << line;
    }
    text << "suggested: " << suggestedOptions (s) << "\n";
    text << "reason: " << s.reason << "\n";
    return text;
}

juce::String suggestedOptions (const TrackSuggestion& s)
{
    // The options are given relative to your own setting, so unchanged parameters other than
    // detail are left out.
    return s.suggested ? s.suggested->asOptions (s.yours) : juce::String ("nothing");
}

} // namespace vembrik::render
