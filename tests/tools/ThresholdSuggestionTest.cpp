// vembrik-render --suggest on synthesized tracks whose strokes and bleed are
// known: its suggestion, rendered for real, must find more strokes than the
// default setting and fire on nothing else.
#include "KnownTracks.h"
#include "RenderRun.h"
#include "SampleFolder.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    constexpr int64_t tolerance = 96;   // 2 ms at 48 kHz

    struct Score
    {
        // hits counts every onset. strokes and bleed count onsets within tolerance of a known
        // stroke or bleed hit. other counts onsets near neither.
        int hits = 0, strokes = 0, bleed = 0, other = 0;
    };

    Score score (const std::vector<int64_t>& onsets, const KnownTrack& track)
    {
        // A hit within 96 samples of both a stroke and a bleed hit counts toward both, but never
        // toward other.
        Score s { (int) onsets.size(), countNear (onsets, track.strokes, tolerance), countNear (onsets, track.bleed, tolerance) };
        for (auto o : onsets)
        {
            const auto near = [o] (const drums::Hit& h) { return std::abs (o - h.position) <= tolerance; };
            if (std::none_of (track.strokes.begin(), track.strokes.end(), near) && std::none_of (track.bleed.begin(), track.bleed.end(), near))
                ++s.other;
        }
        return s;
    }

    // The --set options on the "suggested: " line.
    juce::StringArray suggestedSettings (const juce::String& output)
    {
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith ("suggested: --set "))
            {
                auto tokens = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("suggested: ", false, false), " ", {});
                tokens.removeEmptyStrings();
                return tokens;
            }
        return {};
    }

    // The hits column of the table row marked "suggested": after the
    // retrigger ("15 ms") and the filter.
    int suggestedRowHits (const juce::String& output)
    {
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.endsWith ("  suggested"))
            {
                // Splits the text after the first " dB". The hits are the fourth token only when
                // the second is "ms", as in "15 ms"; any other row shape gives −1 and fails the
                // comparison.
                auto columns = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (" dB", false, false), " ", {});
                columns.removeEmptyStrings();
                return columns.indexOf ("ms") == 1 ? columns[3].getIntValue() : -1;
            }
        return -1;
    }
}

TEST (ThresholdSuggestion, FindsMoreStrokesThanTheDefaultAndNoBleedOrNoise)
{
    struct Case
    {
        const char* what;
        KnownTrack track;
        juce::StringArray userSettings;
        bool deepestFiresOnOtherThings, needsSensitivity;
    };
    // deepestFiresOnOtherThings says whether the deepest setting fires on bleed or noise.
    // needsSensitivity says whether the suggestion must include a sensitivity setting.
    const Case cases[] = {
        { "quiet and very dynamic (-40 to 0 dB)", quietDynamicSnare(), {}, false, false },
        { "the same at sensitivity 0, where detail alone stops at -42.4 dB", quietDynamicSnare(), { "--set", "sensitivity=0" }, false, true },
        { "loud kick bleed (-26 dB) under strokes from -22 dB", snareWithLoudKickBleed(), {}, true, false },
        { "hiss at -40 dB", snareOverHiss(), {}, true, false },
    };

    SampleFolder f;
    // A one-sample impulse is used as the sample, and --hits writes the onsets to hits.csv, which
    // score reads back.
    const auto impulse = f.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    const auto csv = f.folder.getChildFile ("hits.csv");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case overwrites track.wav, and the runs overwrite out.wav and hits.csv, so each
        // score reads the run just made.
        const auto input = f.write ("track.wav", drums::renderTrack (c.track.spec));
        auto renderWith = [&] (const juce::StringArray& settings)
        {
            auto args = c.userSettings;
            args.addArray (settings);   // the later of two values wins
            args.addArray ({ "--sample", impulse.getFullPathName(), "--hits", csv.getFullPathName(),
                             input.getFullPathName(), f.folder.getChildFile ("out.wav").getFullPathName() });
            const auto run = runRender (args);
            EXPECT_EQ (run.exitCode, 0) << run.output;
            return score (onsetsIn (csv), c.track);
        };

        auto suggestArgs = c.userSettings;
        suggestArgs.addArray ({ "--suggest", input.getFullPathName() });
        // The analysis run uses the case's own settings, so the sensitivity=0 case asks for a
        // suggestion from that starting point.
        const auto analysis = runRender (suggestArgs);
        ASSERT_EQ (analysis.exitCode, 0) << analysis.output;
        const auto settings = suggestedSettings (analysis.output);
        ASSERT_FALSE (settings.isEmpty()) << analysis.output;
        EXPECT_EQ (settings.joinIntoString (" ").contains ("sensitivity="), c.needsSensitivity) << analysis.output;

        const auto byDefault = renderWith ({});
        const auto suggested = renderWith (settings);
        // The deepest setting, detail 1 with sensitivity 0.8, shows how many strokes the engine
        // can find at all.
        const auto deepest = renderWith ({ "--set", "detail=1", "--set", "sensitivity=0.8" });
        std::printf ("[ figures  ] %s: %s; strokes %d of %d at the given setting, %d suggested, %d at the deepest setting; "
                     "bleed fired %d suggested, %d deepest; other hits %d suggested, %d deepest\n",
                     c.what, settings.joinIntoString (" ").toRawUTF8(), byDefault.strokes, (int) c.track.strokes.size(),
                     suggested.strokes, deepest.strokes, suggested.bleed, deepest.bleed, suggested.other, deepest.other);

        // The track shows what it should: soft strokes the default misses,
        // and bleed or noise that fires when the threshold goes deep.
        EXPECT_LT (byDefault.strokes, deepest.strokes);
        // Bleed and noise fire at the deepest setting exactly in the cases marked for it, so those
        // tracks really test the suggestion's restraint.
        EXPECT_EQ (deepest.bleed + deepest.other > 0, c.deepestFiresOnOtherThings);

        EXPECT_GT (suggested.strokes, byDefault.strokes);
        EXPECT_EQ (suggested.strokes, deepest.strokes) << "every stroke the engine can find is louder than the bleed and noise";
        EXPECT_EQ (suggested.bleed, 0);
        EXPECT_EQ (suggested.other, 0);
        // The table's suggested row must predict the same hit count the real render with those
        // settings produces.
        EXPECT_EQ (suggestedRowHits (analysis.output), suggested.hits) << analysis.output;
    }
}
