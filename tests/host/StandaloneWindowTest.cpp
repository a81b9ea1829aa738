// The built standalone's window on a virtual X display, driven by real X
// events (xdotool) and looked at through screenshots of the screen.
#include "SampleFolder.h"
#include "core/EditorConnection.h"
#include "core/PluginProcessor.h"
#include "editor/EditorLayout.h"
#include "editor/MatrixGeometry.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef VEMBRIK_STANDALONE_PATH
 #error "VEMBRIK_STANDALONE_PATH must name the built standalone"
#endif
#ifndef VEMBRIK_SNAPSHOT_PATH
 #error "VEMBRIK_SNAPSHOT_PATH must name the built vembrik-snapshot"
#endif

using namespace vembrik;

namespace
{
    juce::String run (const juce::StringArray& command, int timeoutMs = 60000)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (timeoutMs);
        return output;
    }

    juce::Image screenshot (const juce::File& folder)
    {
        const auto file = folder.getChildFile ("screen.png");
        file.deleteFile();
        run ({ "import", "-window", "root", file.getFullPathName() });
        return juce::ImageFileFormat::loadFrom (file);
    }

    // A state with a tagged set of five velocity columns and three variations.
    juce::MemoryBlock stateWithLoadedSet (vembrik::testing::SampleFolder& samples)
    {
        NewProjectAudioProcessor processor;
        juce::Array<juce::File> files;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 3; ++r)
                files.add (samples.write ("hit_v" + juce::String (c + 1) + "_rr" + juce::String (r + 1) + ".wav",
                                          vembrik::testing::bufferOf (1, 2400, [=] (int, int i)
                                              { return (0.1f + 0.2f * (float) c) * std::exp (-(float) i / 300.0f) * std::sin ((float) i * 0.3f); })));
        EXPECT_TRUE (processor.getEditorConnection().loadSampleLayers (files));
        processor.getEditorConnection().setInstanceLinkName ("SNARE");
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    // Mean absolute difference per channel over a region of two images placed
    // at their own origins.
    double difference (const juce::Image& screen, juce::Point<int> origin, const juce::Image& reference, juce::Rectangle<int> region)
    {
        double sum = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
            {
                const auto a = screen.getPixelAt (origin.x + x, origin.y + y), b = reference.getPixelAt (x, y);
                sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
            }
        return sum / (3.0 * region.getWidth() * region.getHeight());
    }

    int brightness (juce::Colour c)   { return c.getRed() + c.getGreen() + c.getBlue(); }

    // The standalone, started on the display with its own home folder.
    struct RunningStandalone
    {
        vembrik::testing::SampleFolder scratch;
        juce::File home { scratch.folder.getChildFile ("home") };
        juce::ChildProcess app;
        juce::Rectangle<int> window;

        explicit RunningStandalone (const juce::MemoryBlock& state)
        {
            home.getChildFile (".config").createDirectory();
            juce::PropertiesFile settings (home.getChildFile (".config/Vembrik.settings"), {});
            settings.setValue ("filterState", state.toBase64Encoding());
            settings.setValue ("shouldMuteInput", false);
            settings.save();

            app.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), VEMBRIK_STANDALONE_PATH }, 0);

            // Up to a minute on a busy machine for the window to be mapped at
            // its full size (it first appears small).
            for (int i = 0; i < 600; ++i)
            {
                const auto ids = juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", "^Vembrik$" }).trim());
                if (! ids.isEmpty() && ids[0].isNotEmpty())
                    window = geometryOf (ids[0]);
                if (window.getWidth() >= 700 && window.getHeight() >= 400)
                    break;
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            }
            run ({ "xdotool", "mousemove", "2", "2" });
            settle();
        }

        // Waits until two screenshots in a row are the same: the window has
        // painted and nothing in it moves any more.
        void settle()
        {
            auto previous = screenshot (scratch.folder);
            for (int i = 0; i < 150; ++i)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (200));
                auto next = screenshot (scratch.folder);
                if (next.isValid() && previous.isValid() && difference (next, {}, previous, window) == 0.0)
                    return;
                previous = next;
            }
        }

        ~RunningStandalone()
        {
            app.kill();
        }

        static juce::Rectangle<int> geometryOf (const juce::String& id)
        {
            const auto info = run ({ "xwininfo", "-id", id });
            auto field = [&] (const char* name) { return info.fromFirstOccurrenceOf (name, false, false).trim().getIntValue(); };
            return { field ("Absolute upper-left X:"), field ("Absolute upper-left Y:"), field ("Width:"), field ("Height:") };
        }

        // Where the window's editor starts on the screen: the offset below the
        // shell's title bar at which the header band matches the reference.
        juce::Point<int> findEditor (const juce::Image& screen, const juce::Image& reference) const
        {
            auto best = juce::Point<int>();
            auto bestDifference = 1e9;
            for (int dy = 0; dy <= window.getHeight() - 400; ++dy)
                for (int dx = 0; dx <= window.getWidth() - 700; ++dx)
                {
                    const auto origin = window.getPosition() + juce::Point<int> (dx, dy);
                    const auto d = difference (screen, origin, reference, { 10, 10, 200, 50 });
                    if (d < bestDifference) { bestDifference = d; best = origin; }
                }
            return best;
        }
    };
}

TEST (StandaloneWindow, ShowsTheCustomWindowMatchingTheSnapshotToolsRendering)
{
    vembrik::testing::SampleFolder scratch;
    const auto state = stateWithLoadedSet (scratch);
    const auto stateFile = scratch.folder.getChildFile ("state.bin");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    const auto referenceFile = scratch.folder.getChildFile ("reference.png");
    run ({ VEMBRIK_SNAPSHOT_PATH, "--state", stateFile.getFullPathName(), referenceFile.getFullPathName() });
    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    ASSERT_EQ (reference.getBounds(), juce::Rectangle<int> (700, 400));

    RunningStandalone standalone (state);
    ASSERT_FALSE (standalone.window.isEmpty()) << "the standalone's window did not appear";
    // The shell wraps the 700 x 400 window in a one-pixel border and its title bar.
    EXPECT_EQ (standalone.window.getWidth(), 702);
    EXPECT_GE (standalone.window.getHeight(), 402);

    const auto screen = screenshot (scratch.folder);
    const auto editor = standalone.findEditor (screen, reference);

    // Static regions: the header, the matrix with the curve panel and the
    // indicator cells (except the name, which differs per process until the
    // state gives it), and the knob row.
    const std::pair<const char*, juce::Rectangle<int>> regions[] = {
        { "header", { 0, 0, 700, 70 } }, { "matrix and indicators", { 0, 70, 700, 66 } }, { "knob row", { 0, 280, 640, 120 } } };
    for (const auto& [name, region] : regions)
        EXPECT_LT (difference (screen, editor, reference, region), 1.0) << name;
}

TEST (StandaloneWindow, LoadedCellsShowAndAClickMakesTheCellFlash)
{
    vembrik::testing::SampleFolder scratch;
    RunningStandalone standalone (stateWithLoadedSet (scratch));
    ASSERT_FALSE (standalone.window.isEmpty()) << "the standalone's window did not appear";

    const auto layout = computeEditorLayout (0);
    const auto matrix = MatrixGeometry::of (layout.matrixArea, layout.scale);
    // The editor sits at the bottom of the shell's window, under its title bar.
    const auto editor = standalone.window.getBottomLeft() + juce::Point<int> (1, -401);
    const auto cell = matrix.cell (1, 2).getCentre().toInt() + editor;
    const auto emptyCell = matrix.cell (4, 2).getCentre().toInt() + editor;

    const auto before = screenshot (scratch.folder);
    EXPECT_EQ (before.getPixelAt (emptyCell.x, emptyCell.y).getARGB(), 0xFF06080Cu);
    const auto loaded = before.getPixelAt (cell.x, cell.y);
    EXPECT_NE (loaded.getARGB(), 0xFF06080Cu);

    // A click auditions the cell and lights it for a third of a second.
    run ({ "xdotool", "mousemove", juce::String (cell.x), juce::String (cell.y), "click", "1" });
    auto brightest = 0;
    for (int frame = 0; frame < 6; ++frame)
    {
        const auto after = screenshot (scratch.folder);
        brightest = std::max (brightest, brightness (after.getPixelAt (cell.x, cell.y)));
    }
    EXPECT_GT (brightest, brightness (loaded) + 60) << "no flash seen after the click";
}
