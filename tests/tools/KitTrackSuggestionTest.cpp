// The threshold suggestion on recorded drums: close-mic tracks mixed from a
// kit of Debian's hydrogen-drumkits that the stroke odds were not fitted on
// (vembrik-kit-tracks), judged against their exact truth as F1 of the played
// hits within ±10 ms.
#include "EvaluationSet.h"
#include "RenderRun.h"
#include "SampleFolder.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    constexpr auto heldOutKit = "BJA_Pacific";
    const juce::File kitsFolder ("/usr/share/hydrogen/data/drumkits");

    juce::String runTool (const juce::StringArray& command, int& exitCode)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (600000);
        exitCode = (int) process.getExitCode();
        return output;
    }

    // The held-out kit's tracks, mixed once for every test here.
    class KitTracks : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            if (! kitsFolder.getChildFile (heldOutKit).isDirectory())
                return;
            set = std::make_unique<SampleFolder>();
            int exitCode = -1;
            const auto output = runTool ({ VEMBRIK_KIT_TRACKS_PATH, "--kit", heldOutKit, "--out", set->folder.getFullPathName() }, exitCode);
            ASSERT_EQ (exitCode, 0) << output;
            tracks = suggesteval::readEvaluationSet (set->folder);
        }
        static void TearDownTestSuite()
        {
            tracks.clear();
            set.reset();
        }
        void SetUp() override
        {
            if (set == nullptr)
                GTEST_SKIP() << "Debian's hydrogen-drumkits is not installed (" << kitsFolder.getFullPathName() << ")";
        }

        static std::unique_ptr<SampleFolder> set;
        static std::vector<suggesteval::EvaluationTrack> tracks;
    };
    std::unique_ptr<SampleFolder> KitTracks::set;
    std::vector<suggesteval::EvaluationTrack> KitTracks::tracks;

    std::vector<render::RenderedHit> hitsIn (const juce::File& csv)
    {
        std::vector<render::RenderedHit> hits;
        for (auto onset : onsetsIn (csv))
            hits.push_back ({ onset, 0, 0, 0, 0 });
        return hits;
    }

    suggesteval::OnsetScore countsFrom (const juce::String& text)
    {
        const auto parts = juce::StringArray::fromTokens (text, "/", {});
        return { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue() };
    }
}

// Every kind of track alone, and the linked set together: following the
// suggestion gains clearly over the default settings in all, and the kit's
// suggestion, rendered linked, never does worse than the default does linked.
// (The tracks that lose more than 0.03 against the default are printed: the
// suggestion cannot promise each track, see the README.)
TEST_F (KitTracks, SuggestionGainsInAllAndTheKitsNeverCostsTheLinkedSet)
{
    int exitCode = -1;
    const auto output = runTool ({ VEMBRIK_SUGGEST_EVAL_PATH, "suggest", set->folder.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << output;

    auto lines = juce::StringArray::fromLines (output.trim());
    ASSERT_EQ (lines.size(), (int) tracks.size() + 1) << output;
    suggesteval::OnsetScore byDefault, suggested, linkedDefault, linkedTogether;
    int lost = 0;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], ",", "");
        const auto scores = juce::StringArray::fromTokens (fields[8], " ", "");
        byDefault += countsFrom (scores[0]);
        suggested += countsFrom (scores[1]);
        if (fields[4].getDoubleValue() < fields[3].getDoubleValue() - 0.03)
        {
            ++lost;
            std::printf ("[ figures  ] lost more than 0.03: %s\n", lines[i].toRawUTF8());
        }
        if (scores.size() == 5)
        {
            linkedDefault += countsFrom (scores[2]);
            linkedTogether += countsFrom (scores[4]);
        }
    }
    std::printf ("[ figures  ] %s: pooled F1 %.3f by default, %.3f suggested, %d of %d tracks lost more than 0.03; "
                 "linked set rendered linked %.3f by default, %.3f with the kit's suggestion\n",
                 heldOutKit, byDefault.f1(), suggested.f1(), lost, lines.size() - 1, linkedDefault.f1(), linkedTogether.f1());
    EXPECT_GT (suggested.f1(), byDefault.f1() + 0.05);
    EXPECT_GE (linkedTogether.f1(), linkedDefault.f1());
}

// As a user does it: the kit's suggestion printed by `--suggest --link`, one
// line per track, rendered in one linked run through --track-set.
TEST_F (KitTracks, LinkedSuggestionRendersInOneRunThroughTrackSet)
{
    std::vector<const suggesteval::EvaluationTrack*> linked;
    for (const auto& t : tracks)
        if (t.set != "-")
            linked.push_back (&t);
    ASSERT_GE (linked.size(), 3u);

    juce::StringArray analyse { "--suggest", "--link", "--quiet" };
    for (auto* t : linked)
        analyse.addArray ({ "--track", t->file.getFullPathName() });
    const auto analysis = runRender (analyse);
    ASSERT_EQ (analysis.exitCode, 0) << analysis.output;

    // "suggested for NAME.wav: --set detail=0.6 --set retrigger=40", in --track order.
    juce::StringArray trackSets;
    int found = 0;
    for (const auto& line : juce::StringArray::fromLines (analysis.output))
        if (line.startsWith ("suggested for "))
        {
            ASSERT_LT (found, (int) linked.size());
            EXPECT_TRUE (line.startsWith ("suggested for " + linked[(size_t) found]->file.getFileName() + ": --set detail=")) << line;
            auto tokens = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (": ", false, false), " ", "");
            for (int k = 0; k + 1 < tokens.size(); k += 2)
                trackSets.addArray ({ "--track-set", juce::String (found + 1) + ":" + tokens[k + 1] });
            ++found;
        }
    ASSERT_EQ (found, (int) linked.size()) << analysis.output;

    SampleFolder out;
    const auto impulse = out.write ("impulse.wav", bufferOf (1, 1, [] (int, int) { return 1.0f; }));
    auto renderLinked = [&] (const juce::StringArray& settings)
    {
        juce::StringArray args { "--link", "--sample", impulse.getFullPathName() };
        args.addArray (settings);
        for (size_t i = 0; i < linked.size(); ++i)
            args.addArray ({ "--track", linked[i]->file.getFullPathName() + ":" + out.folder.getChildFile ("out" + juce::String (i) + ".wav").getFullPathName()
                                            + ":" + out.folder.getChildFile ("hits" + juce::String (i) + ".csv").getFullPathName() });
        const auto run = runRender (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        suggesteval::OnsetScore pooled;
        for (size_t i = 0; i < linked.size(); ++i)
            pooled += suggesteval::scoreOnsets (hitsIn (out.folder.getChildFile ("hits" + juce::String (i) + ".csv")), linked[i]->strokes,
                                                linked[i]->truthTolerance);
        return pooled;
    };
    const auto byDefault = renderLinked ({});
    const auto suggested = renderLinked (trackSets);
    std::printf ("[ figures  ] %s linked set rendered linked: pooled F1 %.3f by default, %.3f with the kit's suggestion\n", heldOutKit,
                 byDefault.f1(), suggested.f1());
    EXPECT_GE (suggested.f1(), byDefault.f1());
}
