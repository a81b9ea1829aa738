#include "ThresholdSuggestion.h"

#include "AnalysisPasses.h"
#include "engine/ParameterTable.h"

#include <functional>

namespace vembrik::render
{

namespace
{
    // Hits of two passes within 2 ms are the same event.
    int64_t matchTolerance (double rate)    { return std::max<int64_t> (1, std::llround (0.002 * rate)); }

    struct Boundary
    {
        int lastShallow, firstDeep;     // -1 / past the range when nothing on that side was found
    };

    // Over the steps first…last of the ladder, where `isShallowSide` holds up
    // to some step and fails beyond it, finds that step: several passes at
    // once, spread evenly in dB, until the two sides meet or lie within the
    // search resolution.
    Boundary findBoundary (AnalysisPasses& passes, const DepthLadder& ladder, int first, int last,
                           const std::function<bool (int)>& isShallowSide)
    {
        int shallow = first - 1, deep = last + 1;
        for (auto step : passes.stepsRun())
            if (step >= first && step <= last && ! isShallowSide (step))
                deep = std::min (deep, step);
        for (auto step : passes.stepsRun())
            if (step >= first && step < deep && isShallowSide (step))
                shallow = std::max (shallow, step);

        // An untried end of the range counts as lying one resolution outside it.
        auto db = [&] (int step)
        {
            if (step < first)   return ladder[first].thresholdDb + searchResolutionDb;
            if (step > last)    return ladder[last].thresholdDb - searchResolutionDb;
            return ladder[step].thresholdDb;
        };

        while (deep - shallow > 1)
        {
            const auto bothTried = shallow >= first && deep <= last;
            if (bothTried && db (shallow) - db (deep) <= searchResolutionDb)
                break;

            std::vector<int> probes;
            const auto n = passes.passesAtOnce();
            for (int j = 1; j <= n; ++j)
            {
                const auto target = db (shallow) + (db (deep) - db (shallow)) * (float) j / (float) (n + 1);
                const auto step = ladder.nearest (target, std::max (shallow + 1, first), std::min (deep - 1, last));
                if (std::find (probes.begin(), probes.end(), step) == probes.end())
                    probes.push_back (step);
            }
            passes.run (probes);

            for (auto step : probes)
                if (! isShallowSide (step))
                    deep = std::min (deep, step);
            for (auto step : probes)
                if (step < deep && isShallowSide (step))
                    shallow = std::max (shallow, step);
        }
        return { shallow, deep };
    }

    PassCount countPass (const std::vector<RenderedHit>& hits, const DepthSetting& setting, const EventCensus& census, int64_t tolerance)
    {
        PassCount row { setting, (int) hits.size() };
        for (const auto& h : hits)
        {
            const auto e = census.find (h.onsetSample, tolerance);
            if (e < 0)
                continue;
            switch (census.events[(size_t) e].kind)
            {
                case HitKind::stroke: ++row.strokes; break;
                case HitKind::bleed:  ++row.bleed; break;
                case HitKind::noise:  ++row.noise; break;
            }
        }
        return row;
    }

    juce::String decibelText (float db)     { return juce::String (db, 1) + " dB"; }

    juce::String describeReason (const DepthLadder& ladder, int allStep, int noneStep, int suggestedStep, int kept, int leftOut)
    {
        juce::String reason;
        if (allStep == noneStep)
            reason << "all " << kept << " strokes fire only from " << decibelText (ladder[allStep].thresholdDb)
                   << (noneStep == ladder.deepest() ? ", the deepest setting, and nothing else does" : ", and bleed or noise just below");
        else
            reason << "all " << kept << " strokes fire at " << decibelText (ladder[allStep].thresholdDb) << " and deeper, "
                   << (noneStep == ladder.deepest()
                           ? "and nothing else down to the deepest setting, " + decibelText (ladder[noneStep].thresholdDb)
                           : "no bleed or noise at " + decibelText (ladder[noneStep].thresholdDb) + " and shallower")
                   << "; " << decibelText (ladder[suggestedStep].thresholdDb)
                   << (suggestedStep == noneStep ? " is the deepest without them" : " lies midway");
        if (leftOut > 0)
            reason << "; " << leftOut << " softer strokes fire only below the bleed or noise and stay out";
        return reason;
    }
}

ThresholdSuggestion suggestThreshold (const DecodedAudio& track, const std::vector<ParameterSetting>& settings, int blockSize)
{
    ThresholdSuggestion result;
    auto baseDetail = defaultValueOf (ParameterIndex::detail);
    auto baseSensitivity = defaultValueOf (ParameterIndex::sensitivity);
    std::vector<ParameterSetting> others;
    for (const auto& s : settings)
    {
        if (s.definition == &definitionOf (ParameterIndex::detail))               baseDetail = s.plainValue;
        else if (s.definition == &definitionOf (ParameterIndex::sensitivity))     baseSensitivity = s.plainValue;
        else                                                                       others.push_back (s);
    }

    const DepthLadder ladder (track.sampleRate, baseSensitivity, baseDetail);
    AnalysisPasses passes (track, others, blockSize, ladder);
    const auto tolerance = matchTolerance (track.sampleRate);
    result.baseline = ladder[ladder.baseline()];

    passes.run ({ ladder.deepest(), ladder.baseline() });
    result.census = classifyEvents (passes.hitsAt (ladder.deepest()), track.samples, track.sampleRate);
    const auto& census = result.census;

    auto kindAt = [&] (const RenderedHit& h) -> std::optional<HitKind>
    {
        const auto e = census.find (h.onsetSample, tolerance);
        return e < 0 ? std::nullopt : std::optional<HitKind> (census.events[(size_t) e].kind);
    };
    auto noBleedOrNoiseAt = [&] (int step)
    {
        const auto& hits = passes.hitsAt (step);
        return std::none_of (hits.begin(), hits.end(), [&] (const RenderedHit& h) { return kindAt (h).value_or (HitKind::stroke) != HitKind::stroke; });
    };

    // The deepest step at which neither bleed nor noise fires.
    const auto noneStep = census.bleed + census.noise == 0 ? ladder.deepest()
                                                           : findBoundary (passes, ladder, 0, ladder.deepest(), noBleedOrNoiseAt).lastShallow;

    std::vector<int64_t> kept;
    if (noneStep >= 0)
        for (const auto& h : passes.hitsAt (noneStep))
            if (kindAt (h) == HitKind::stroke)
                kept.push_back (h.onsetSample);
    result.strokesKept = (int) kept.size();
    result.strokesLeftOut = census.strokes - result.strokesKept;

    auto suggestedStep = -1;
    if (census.events.empty())
        result.reason = "nothing fires even at the deepest setting";
    else if (noneStep < 0)
        result.reason = "bleed or noise fires even at the shallowest setting, so no threshold keeps it out";
    else if (kept.empty())
        result.reason = "no stroke fires before the bleed or noise does";
    else
    {
        auto allKeptFireAt = [&] (int step)
        {
            const auto& hits = passes.hitsAt (step);
            return std::all_of (kept.begin(), kept.end(), [&] (int64_t onset)
            {
                return std::any_of (hits.begin(), hits.end(), [&] (const RenderedHit& h) { return std::abs (h.onsetSample - onset) <= tolerance; });
            });
        };

        // The shallowest step at which every kept stroke fires.
        const auto allStep = findBoundary (passes, ladder, 0, noneStep, [&] (int step) { return ! allKeptFireAt (step); }).firstDeep;

        // A step the searches already ran serves when it lies near the middle;
        // otherwise one more pass.
        const auto middleDb = 0.5f * (ladder[allStep].thresholdDb + ladder[noneStep].thresholdDb);
        const auto closeEnoughDb = std::min (0.125f * (ladder[allStep].thresholdDb - ladder[noneStep].thresholdDb), searchResolutionDb);
        auto distance = [&] (int step) { return std::abs (ladder[step].thresholdDb - middleDb); };
        suggestedStep = ladder.nearest (middleDb, allStep, noneStep);
        for (auto step : passes.stepsRun())
            if (step >= allStep && step <= noneStep && distance (step) <= closeEnoughDb
                && (! passes.hasRun (suggestedStep) || distance (step) < distance (suggestedStep)))
                suggestedStep = step;
        passes.run ({ suggestedStep });

        // The searches take the counts to change one way only; should a step
        // between the two ends not behave, the tried deep end serves.
        if (! noBleedOrNoiseAt (suggestedStep) || ! allKeptFireAt (suggestedStep))
            suggestedStep = noneStep;
        result.suggested = ladder[suggestedStep];
        result.reason = describeReason (ladder, allStep, noneStep, suggestedStep, (int) kept.size(), result.strokesLeftOut);
    }

    for (auto step : passes.stepsRun())
    {
        auto row = countPass (passes.hitsAt (step), ladder[step], census, tolerance);
        row.isBaseline = step == ladder.baseline();
        row.isSuggestion = step == suggestedStep;
        result.table.push_back (row);
    }
    return result;
}

juce::String describeSuggestion (const ThresholdSuggestion& s)
{
    juce::String text;
    text << "events at the deepest setting: " << (int) s.census.events.size() << " (" << s.census.strokes << " strokes, "
         << s.census.bleed << " bleed, " << s.census.noise << " noise; noise floor " << decibelText (s.census.noiseFloorDb) << ")\n";

    text << "  detail  sensitivity  threshold   hits  strokes  bleed  noise\n";
    for (const auto& row : s.table)
    {
        char line[160];
        std::snprintf (line, sizeof (line), "  %6.3f  %11.3f  %6.1f dB  %5d  %7d  %5d  %5d%s%s\n", row.setting.detail, row.setting.sensitivity,
                       row.setting.thresholdDb, row.hits, row.strokes, row.bleed, row.noise,
                       row.isBaseline ? "  your setting" : "", row.isSuggestion ? "  suggested" : "");
        text << line;
    }

    if (s.suggested)
    {
        text << "suggested: --set detail=" << plainNumber (s.suggested->detail);
        if (s.suggested->sensitivity != s.baseline.sensitivity)
            text << " --set sensitivity=" << plainNumber (s.suggested->sensitivity);
        text << "\n";
    }
    else
        text << "suggested: nothing\n";
    text << "reason: " << s.reason << "\n";
    return text;
}

} // namespace vembrik::render
