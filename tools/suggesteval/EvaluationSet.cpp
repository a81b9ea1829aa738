/*
 * Loads an evaluation set and scores detected onsets against it. readEvaluationSet reads a
 * seven-column manifest, resolves each track file in the set's folder, and collects the sample
 * positions of its "stroke" rows from a sibling truth file, throwing on any malformed part.
 * scoreOnsets then pairs detected hits with those strokes one to one, nearest first, to count
 * correct, false and missed hits.
 */
#include "EvaluationSet.h"

#include <algorithm>

namespace vembrik::suggesteval
{

std::vector<EvaluationTrack> readEvaluationSet (const juce::File& folder)
{
    const auto manifest = folder.getChildFile ("manifest.csv");
    auto lines = juce::StringArray::fromLines (manifest.loadFileAsString());
    lines.removeEmptyStrings();
    // Requires the exact header and at least one track line.
    if (lines.size() < 2 || ! lines[0].startsWith ("track,half,kit,drum,kind,set,rate"))
        throw std::runtime_error ("not an evaluation set: " + manifest.getFullPathName().toStdString());

    std::vector<EvaluationTrack> tracks;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], ",", {});
        if (fields.size() != 7)
            throw std::runtime_error ("malformed manifest line: " + lines[i].toStdString());

        EvaluationTrack t { folder.getChildFile (fields[0]), fields[1], fields[2], fields[3], fields[4], fields[5], {},
                            (int64_t) std::llround (0.010 * fields[6].getDoubleValue()) };
        // For a track "a.wav", the truth is read from "a.truth.csv". Its first line is skipped as
        // a header, and a later row counts only when its second field starts with "stroke".
        auto truth = juce::StringArray::fromLines (t.file.withFileExtension ("truth.csv").loadFileAsString());
        for (int j = 1; j < truth.size(); ++j)
            if (truth[j].fromFirstOccurrenceOf (",", false, false).startsWith ("stroke"))
                t.strokes.push_back (truth[j].upToFirstOccurrenceOf (",", false, false).getLargeIntValue());
        if (t.strokes.empty())
            throw std::runtime_error ("no truth for " + t.file.getFullPathName().toStdString());
        tracks.push_back (std::move (t));
    }
    return tracks;
}

// Collects every hit-stroke pair within the tolerance, using lower_bound, which relies on strokes
// being in ascending order. Pairs are then taken nearest first, each hit and stroke at most once.
// The stable sort lets the earlier hit win ties: hits at 100 and 110 with one stroke at 105 give 1
// correct, 1 false and 0 missed.
OnsetScore scoreOnsets (const std::vector<render::RenderedHit>& hits, const std::vector<int64_t>& strokes, int64_t tolerance)
{
    struct Pair { int64_t distance; size_t hit, stroke; };
    std::vector<Pair> pairs;
    for (size_t h = 0; h < hits.size(); ++h)
    {
        const auto from = std::lower_bound (strokes.begin(), strokes.end(), hits[h].onsetSample - tolerance);
        for (auto s = from; s != strokes.end() && *s <= hits[h].onsetSample + tolerance; ++s)
            pairs.push_back ({ std::abs (*s - hits[h].onsetSample), h, (size_t) (s - strokes.begin()) });
    }
    std::stable_sort (pairs.begin(), pairs.end(), [] (const Pair& a, const Pair& b) { return a.distance < b.distance; });

    std::vector<bool> hitUsed (hits.size()), strokeUsed (strokes.size());
    OnsetScore score;
    for (const auto& p : pairs)
        if (! hitUsed[p.hit] && ! strokeUsed[p.stroke])
        {
            hitUsed[p.hit] = strokeUsed[p.stroke] = true;
            ++score.correct;
        }
    score.falseHits = (int) hits.size() - score.correct;
    score.missed = (int) strokes.size() - score.correct;
    return score;
}

} // namespace vembrik::suggesteval
