/*
 * Turns a list of sample files into a LayerSet matrix of velocity columns and variation rows.
 * buildLayerSet filters the input with acceptedFiles and decodes it with decodeAll and loadOne,
 * which also measure RMS, 80 ms attack RMS, peak, a weighted loudness score and the name tags.
 * After sorting by path it picks one of three groupings from how many files carry a velocity tag.
 * The grouping yields Columns, lists of indexes into the loaded vector, which assembleLayerSet
 * turns into the published set. assembleLayerSet moves the audio out of the loaded layers, so
 * their buffers are empty afterwards. findTagNumber is the public parser for numbers in file
 * names.
 */
#include "samples/LayerLoader.h"

#include "samples/SampleFiles.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

int findTagNumber (const juce::String& name, const std::array<const char*, 4>& tags)
{
    // Lower-casing both the name and each tag makes the match case-insensitive.
    const auto lower = name.toLowerCase();

    for (const auto* tag : tags)
    {
        const auto t = juce::String (tag).toLowerCase();
        // Each occurrence of a tag is tried. An occurrence with no digit after it fails, and so do
        // all later ones, so the search then moves on to the next tag.
        for (auto at = lower.indexOf (t); at >= 0; at = lower.indexOf (at + 1, t))
        {
            auto p = at + t.length();
            // Any non-digit characters are skipped, not only separators, so "kick_vel_soft3" gives
            // 3 for "vel".
            while (p < lower.length() && ! juce::CharacterFunctions::isDigit (lower[p]))
                ++p;
            if (p >= lower.length())
                continue;

            // a run of decimal digits, read as an integer (leading zeros ignored)
            long long value = 0;
            while (p < lower.length() && juce::CharacterFunctions::isDigit (lower[p]))
            {
                // The value saturates at INT_MAX instead of overflowing, so "99999999999" gives
                // 2147483647.
                value = std::min (value * 10 + (lower[p] - '0'), (long long) std::numeric_limits<int>::max());
                ++p;
            }
            // Only the first digit run after the first productive occurrence counts; "snare_v2_v7"
            // gives 2.
            return (int) value;
        }
    }
    return -1;
}

namespace
{
    constexpr int maxColumns = LayerSet::maxColumns;
    // RMS differences below this count as equal, and a reference level below it is treated as
    // silence.
    constexpr double tinyRms = 1.0e-6;

    struct LoadedLayer
    {
        juce::AudioBuffer<float> buffer;
        double sourceSampleRate = 0.0;
        juce::String filePath;
        float rms = 0, peak = 0, attackRms = 0, loudnessScore = 0;
        int velocityTag = -1, roundRobinTag = 0;
    };

    float levelDb (float v)
    {
        // Input is floored at 1e-9 and the result at -120 dB. For example, 0.5 gives about -6.02
        // dB and 0 gives -120.
        return std::max (20.0f * std::log10 (std::max (v, 1.0e-9f)), -120.0f);
    }

    std::optional<LoadedLayer> loadOne (const juce::File& file, juce::AudioFormatManager& formats, double currentSampleRate)
    {
        auto decoded = decodeSampleFile (file, formats, currentSampleRate);
        if (! decoded)
            return std::nullopt;

        LoadedLayer l;
        l.buffer = std::move (decoded->buffer);
        l.sourceSampleRate = decoded->sourceSampleRate;
        l.filePath = file.getFullPathName();

        const auto k = l.buffer.getNumChannels();
        const auto n = l.buffer.getNumSamples();
        // The attack window is measured at the processor's rate when one is known, otherwise at
        // the file's own rate.
        const auto rate = currentSampleRate > 0.0 ? currentSampleRate : l.sourceSampleRate;
        // At 48000 Hz the window is 3840 samples, then clamped to at least 1 and at most the
        // buffer length.
        const auto window = juce::jlimit (1, n, (int) std::lround (0.08 * rate));   // 80 ms attack

        double sum = 0.0, attackSum = 0.0;
        float peak = 0.0f;
        for (int ch = 0; ch < k; ++ch)
        {
            const auto* x = l.buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                const auto s = (double) x[i] * (double) x[i];
                sum += s;
                if (i < window)
                    attackSum += s;
                peak = std::max (peak, std::abs (x[i]));
            }
        }

        // The RMS runs over all channels and samples together, so a silent channel lowers it.
        l.rms = (float) std::sqrt (sum / ((double) k * (double) n));
        const auto attackCount = (double) k * (double) window;
        l.attackRms = attackCount > 0 ? (float) std::sqrt (attackSum / attackCount) : l.rms;
        l.peak = peak;
        // The attack dominates the score. With attack RMS 0.5 (-6.02 dB), RMS 0.1 (-20 dB) and
        // peak 1 (0 dB), the score is about -3.91 - 5 + 0 = -8.91.
        l.loudnessScore = 0.65f * levelDb (l.attackRms) + 0.25f * levelDb (l.rms) + 0.10f * levelDb (l.peak);

        const auto name = file.getFileNameWithoutExtension();
        l.velocityTag = findTagNumber (name, velocityTags);
        // A missing round-robin tag becomes 0, so untagged files sort as row 0 and are ordered by
        // the later tie-breaks.
        l.roundRobinTag = std::max (0, findTagNumber (name, roundRobinTags));
        return l;
    }

    // Nearest column when more groups than columns must share the matrix.
    int proportionalColumn (int index, int count)
    {
        // Up to 128 groups map one-to-one, so count 1 never divides by zero. With 200 groups,
        // index 100 goes to round(100/199×127) = 64 and index 199 to 127, so several groups can
        // share a column.
        if (count <= maxColumns)
            return index;
        return (int) std::nearbyint ((double) index / (double) (count - 1) * (double) (maxColumns - 1));
    }

    // Each of the 256 points is the channel-averaged sample of largest magnitude in its slice of
    // the first 50 ms, with its sign kept. A sound shorter than 256 samples leaves some slices
    // empty, and those points stay 0.
    std::array<float, 256> transientOverview (const LoadedLayer& layer)
    {
        std::array<float, 256> points {};
        const auto n = layer.buffer.getNumSamples();
        const auto channels = layer.buffer.getNumChannels();
        const auto length = (long long) juce::jlimit (1, n, (int) std::lround (0.05 * layer.sourceSampleRate));

        for (int k = 0; k < 256; ++k)
        {
            const auto from = (int) (length * k / 256), to = (int) (length * (k + 1) / 256);
            float best = 0.0f;
            for (int i = from; i < to; ++i)
            {
                float average = 0.0f;
                for (int ch = 0; ch < channels; ++ch)
                    average += layer.buffer.getSample (ch, i);
                average /= (float) channels;
                if (std::abs (average) > std::abs (best))
                    best = average;
            }
            points[(size_t) k] = juce::jlimit (-1.0f, 1.0f, best);
        }
        return points;
    }

    juce::String fileNameOf (const juce::String& path)
    {
        return juce::File (path).getFileName();
    }

    // A column is a list of indexes into the loaded layers, in row order.
    using Columns = std::vector<std::vector<size_t>>;

    // Existing supported files, each path once (letter case ignored).
    juce::Array<juce::File> acceptedFiles (const juce::Array<juce::File>& input)
    {
        // The first spelling of a path is kept, and a later one differing only in letter case is
        // skipped.
        juce::Array<juce::File> accepted;
        for (const auto& file : input)
        {
            if (! isSupportedSampleFile (file))
                continue;
            const auto path = file.getFullPathName();
            if (std::any_of (accepted.begin(), accepted.end(), [&] (const juce::File& f) { return f.getFullPathName().equalsIgnoreCase (path); }))
                continue;
            accepted.add (file);
        }
        return accepted;
    }

    // Decoded in input order, with one more try, after the others, for the
    // files that failed the first time.
    std::vector<LoadedLayer> decodeAll (const juce::Array<juce::File>& files, double currentSampleRate)
    {
        // A single format manager serves both passes; files that fail twice are dropped without
        // notice.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::vector<LoadedLayer> loaded;
        juce::Array<juce::File> retry;
        for (const auto& file : files)
        {
            if (auto layer = loadOne (file, formats, currentSampleRate))
                loaded.push_back (std::move (*layer));
            else
                retry.add (file);
        }
        for (const auto& file : retry)
            if (auto layer = loadOne (file, formats, currentSampleRate))
                loaded.push_back (std::move (*layer));
        return loaded;
    }

    LayerLoadResult::Mode groupingModeOf (const std::vector<LoadedLayer>& loaded)
    {
        // All tagged selects tags, none tagged selects loudness, and anything in between selects
        // mixed.
        const auto tagged = (size_t) std::count_if (loaded.begin(), loaded.end(), [] (const LoadedLayer& l) { return l.velocityTag >= 0; });
        return tagged == loaded.size() ? LayerLoadResult::Mode::tags
             : tagged == 0             ? LayerLoadResult::Mode::loudness
                                       : LayerLoadResult::Mode::mixed;
    }

    // Every file tagged: a column per distinct velocity tag, rows ordered by
    // round-robin tag, then by RMS, then by file name.
    Columns columnsByTags (const std::vector<LoadedLayer>& loaded)
    {
        // The distinct tags are sorted, and each file's rank among them picks its column. Tags 10,
        // 40 and 127 become columns 0, 1 and 2 whatever the numeric gaps; more than 128 distinct
        // tags are folded together by proportionalColumn.
        std::vector<int> tags;
        for (const auto& l : loaded)
            tags.push_back (l.velocityTag);
        std::sort (tags.begin(), tags.end());
        tags.erase (std::unique (tags.begin(), tags.end()), tags.end());
        const auto m = (int) tags.size();

        Columns columns ((size_t) std::min (m, maxColumns));
        for (size_t i = 0; i < loaded.size(); ++i)
        {
            const auto tagIndex = (int) (std::lower_bound (tags.begin(), tags.end(), loaded[i].velocityTag) - tags.begin());
            columns[(size_t) proportionalColumn (tagIndex, m)].push_back (i);
        }

        for (auto& column : columns)
            std::stable_sort (column.begin(), column.end(), [&] (size_t a, size_t b)
            {
                const auto& x = loaded[a];
                const auto& y = loaded[b];
                if (x.roundRobinTag != y.roundRobinTag)
                    return x.roundRobinTag < y.roundRobinTag;
                if (std::abs (x.rms - y.rms) > tinyRms)
                    return x.rms < y.rms;
                // The last tie-break is an ordinal, case-sensitive comparison of the file name
                // alone.
                return fileNameOf (x.filePath).compare (fileNameOf (y.filePath)) < 0;
            });
        return columns;
    }

    // No file tagged: sorted by loudness score and grouped where the scores
    // leave a gap wider than the spread of the set suggests.
    Columns columnsByLoudness (const std::vector<LoadedLayer>& loaded)
    {
        // The sort orders by score, then RMS, then full path, so equal-sounding files still get a
        // fixed order.
        std::vector<size_t> order (loaded.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b)
        {
            const auto& x = loaded[a];
            const auto& y = loaded[b];
            if (std::abs (x.loudnessScore - y.loudnessScore) > 1.0e-5f)
                return x.loudnessScore < y.loudnessScore;
            if (std::abs (x.rms - y.rms) > tinyRms)
                return x.rms < y.rms;
            return x.filePath.compare (y.filePath) < 0;
        });

        const auto count = order.size();
        auto score = [&] (size_t i) { return loaded[order[i]].loudnessScore; };
        const auto range = score (count - 1) - score (0);
        // Linear interpolation between neighbouring sorted scores: with 11 files, q = 0.9 lands
        // exactly on score 9.
        auto percentile = [&] (double q)
        {
            const auto position = q * (double) (count - 1);
            const auto lower = (size_t) std::floor (position);
            const auto upper = std::min (lower + 1, count - 1);
            const auto f = (float) (position - (double) lower);
            return score (lower) + f * (score (upper) - score (lower));
        };
        // Eight or more files use the 10th–90th percentile spread, never below a quarter of the
        // full range, so a few outliers cannot widen the gap.
        const auto spread = count < 8 ? range : std::max (percentile (0.9) - percentile (0.1), 0.25f * range);
        // The gap ranges from 1.25 to 5.625; a spread of 24 gives 1.25 × 3 = 3.75.
        const auto gap = 1.25f * juce::jlimit (1.0f, 4.5f, spread / 8.0f);

        Columns groups;
        float anchor = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            // A group runs until a score exceeds the group's first score by more than the gap, and
            // a total range of 3 or less keeps every file in one group. With gap 3.75, scores -30,
            // -28, -20 and -19 form two groups: {-30, -28} and {-20, -19}.
            if (groups.empty() || ! (range <= 3.0f || score (i) - anchor <= gap))
            {
                groups.emplace_back();
                anchor = score (i);
            }
            groups.back().push_back (order[i]);
        }

        const auto u = (int) groups.size();
        Columns columns ((size_t) std::min (u, maxColumns));
        // Groups merged into one column are appended in order, so rows stay in loudness order.
        for (int k = 0; k < u; ++k)
        {
            auto& column = columns[(size_t) proportionalColumn (k, u)];
            column.insert (column.end(), groups[(size_t) k].begin(), groups[(size_t) k].end());
        }
        return columns;
    }

    // Tagged and untagged files together: one file per column, quietest
    // first; what does not fit in the matrix is left out.
    Columns columnsByRms (const std::vector<LoadedLayer>& loaded)
    {
        // Each file gets its own single-row column. Beyond 128 files the loudest are left out, and
        // their audio never enters the set.
        std::vector<size_t> order (loaded.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return loaded[a].rms < loaded[b].rms; });

        Columns columns;
        for (size_t i = 0; i < std::min (order.size(), (size_t) maxColumns); ++i)
            columns.push_back ({ order[i] });
        return columns;
    }

    // The matrix with its column statistics; the layers' audio moves into it
    // and their paths into `selectedSampleFiles`, softest column first.
    std::shared_ptr<LayerSet> assembleLayerSet (std::vector<LoadedLayer>& loaded, const Columns& columns,
                                                LayerLoadResult::Mode mode, juce::StringArray& selectedSampleFiles)
    {
        // Columns is never empty here, because loaded holds at least one layer and each grouping
        // then yields at least one column; this keeps the max_element dereferences below valid.
        auto set = std::make_shared<LayerSet>();
        const auto columnCount = columns.size();
        std::vector<float> averageRms (columnCount, 0.0f), columnPeak (columnCount, 0.0f);
        for (size_t c = 0; c < columnCount; ++c)
        {
            double sum = 0.0;
            for (auto i : columns[c])
            {
                sum += loaded[i].rms;
                columnPeak[c] = std::max (columnPeak[c], loaded[i].peak);
            }
            averageRms[c] = columns[c].empty() ? 0.0f : (float) (sum / (double) columns[c].size());
        }
        const auto loudestAverage = *std::max_element (averageRms.begin(), averageRms.end());
        const auto loudestPeak = *std::max_element (columnPeak.begin(), columnPeak.end());
        const bool mixed = mode == LayerLoadResult::Mode::mixed;

        for (size_t c = 0; c < columnCount; ++c)
        {
            const bool empty = columns[c].empty();
            // The level is relative to the loudest column's average. Averages 0.05 and 0.2 give
            // 0.25 and 1, and an all-silent set gives 1.
            const auto level = empty ? 0.0f : (loudestAverage <= tinyRms ? 1.0f : juce::jlimit (0.0f, 1.0f, averageRms[c] / loudestAverage));
            const auto peak = empty ? 0.0f : (loudestPeak <= tinyRms ? 1.0f : juce::jlimit (0.0f, 1.0f, columnPeak[c] / loudestPeak));
            set->columnLevels.push_back (level);
            set->columnPeaks.push_back (peak);

            LayerSet::VelocityBin bin;
            float loudestInColumn = 0.0f;
            for (auto i : columns[c])
                loudestInColumn = std::max (loudestInColumn, loaded[i].rms);

            for (auto i : columns[c])
            {
                auto& l = loaded[i];
                const auto layerLevel = loudestInColumn <= tinyRms ? 1.0f : juce::jlimit (0.0f, 1.0f, l.rms / loudestInColumn);
                // In mixed mode each column holds one file, so the column level stands in for the
                // layer level.
                bin.layerLevels.push_back (mixed ? level : layerLevel);
                selectedSampleFiles.add (l.filePath);
                // The buffer is moved, leaving loaded[i] empty, while its path is copied into the
                // layer.
                bin.layers.push_back ({ std::move (l.buffer), l.sourceSampleRate, l.filePath });
            }
            // Tags and loudness modes store the raw average RMS here, but mixed mode stores the
            // normalised column level.
            bin.level = mixed ? level : averageRms[c];
            set->maxVariations = mixed ? 1 : std::max (set->maxVariations, (int) bin.layers.size());
            set->bins.push_back (std::move (bin));
        }
        return set;
    }
}

std::optional<LayerLoadResult> buildLayerSet (const juce::Array<juce::File>& input, double currentSampleRate)
{
    if (input.isEmpty())
        return std::nullopt;

    auto loaded = decodeAll (acceptedFiles (input), currentSampleRate);
    if (loaded.empty())
        return std::nullopt;

    // Sorting by path gives the later stable sorts and the max_element tie a fixed input order,
    // whatever the caller's order and the decode retries.
    std::stable_sort (loaded.begin(), loaded.end(), [] (const LoadedLayer& a, const LoadedLayer& b)
                      { return a.filePath.compare (b.filePath) < 0; });

    LayerLoadResult result;
    const auto loudest = std::max_element (loaded.begin(), loaded.end(), [] (const LoadedLayer& a, const LoadedLayer& b)
                                           { return a.rms < b.rms; });   // the first in path order on a tie
    // The preview must be taken before assembleLayerSet moves the buffers away.
    result.transientPreview = transientOverview (*loudest);

    result.mode = groupingModeOf (loaded);
    const auto columns = result.mode == LayerLoadResult::Mode::tags     ? columnsByTags (loaded)
                       : result.mode == LayerLoadResult::Mode::loudness ? columnsByLoudness (loaded)
                                                                        : columnsByRms (loaded);
    result.set = assembleLayerSet (loaded, columns, result.mode, result.selectedSampleFiles);
    return result;
}

} // namespace vembrik
