// vembrik-snapshot end to end: the real window rendered to PNG, its pixels
// checked where the layout puts each painted part.
#include "SampleFolder.h"
#include "editor/EditorLayout.h"
#include "editor/MatrixGeometry.h"

#include <gtest/gtest.h>

#ifndef VEMBRIK_SNAPSHOT_PATH
 #error "VEMBRIK_SNAPSHOT_PATH must name the built vembrik-snapshot"
#endif

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    struct Shot
    {
        int exitCode = -1;
        juce::String output;
        juce::Image image;
    };

    Shot snapshot (SampleFolder& f, const juce::StringArray& arguments, const juce::String& name = "shot.png")
    {
        const auto png = f.folder.getChildFile (name);
        // Deleting the old PNG first matters because the error tests expect an invalid image when
        // the tool exits with 2. A file left over from an earlier run under the same name would
        // otherwise load and hide the failure.
        png.deleteFile();
        juce::ChildProcess process;
        // The tool gets the caller's arguments with the output PNG path appended as the last one,
        // so every test passes only options and their values.
        juce::StringArray command { VEMBRIK_SNAPSHOT_PATH };
        command.addArray (arguments);
        command.add (png.getFullPathName());
        Shot shot;
        // A process that cannot start leaves exitCode at -1, output empty and the image invalid,
        // so the callers' ASSERT_EQ on exit code 0 fails.
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return shot;
        // The output is read to its end before the wait. The wait is then bounded at 120000 ms,
        // two minutes.
        shot.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        shot.exitCode = (int) process.getExitCode();
        // loadFrom on a file the tool never wrote gives an invalid Image, which the bad-argument
        // tests check with isValid.
        shot.image = juce::ImageFileFormat::loadFrom (png);
        return shot;
    }

    // Reads one pixel of the loaded snapshot. The Point overload truncates float coordinates, so a
    // cell centre at x 350.5 samples column 350.
    juce::Colour at (const Shot& s, int x, int y)          { return s.image.getPixelAt (x, y); }
    juce::Colour at (const Shot& s, juce::Point<float> p)  { return at (s, (int) p.x, (int) p.y); }

    // Compares red, green and blue each within tolerance and ignores alpha. With tolerance 12,
    // every channel may be up to 12 away from the expected colour's channel.
    bool near (juce::Colour c, juce::uint32 argb, int tolerance)
    {
        const juce::Colour e (argb);
        return std::abs (c.getRed() - e.getRed()) <= tolerance && std::abs (c.getGreen() - e.getGreen()) <= tolerance
            && std::abs (c.getBlue() - e.getBlue()) <= tolerance;
    }

    // The threshold line's orange over the scope's blue-black.
    bool isThresholdOrange (juce::Colour c)   { return c.getRed() > 180 && c.getGreen() > 100 && c.getGreen() < 190 && c.getBlue() < 110; }
    // Sums the three channels, 0 to 765: the tests read under 12 as dark, over 500 as light text,
    // and use halves of it to compare veiled cells.
    int brightness (juce::Colour c)            { return c.getRed() + c.getGreen() + c.getBlue(); }

    // Counts 48000 samples per second: loud 1.0 and silent 3.0 gives 48000 samples of a 0.9 sine,
    // stepping 0.05 radians a sample, then 144000 zeros, 192000 in all.
    juce::File sineFile (SampleFolder& f, const juce::String& name, double loudSeconds, double silentSeconds)
    {
        const auto loud = (int) (loudSeconds * 48000.0), total = loud + (int) (silentSeconds * 48000.0);
        return f.write (name, bufferOf (1, total, [=] (int, int i) { return i < loud ? 0.9f * std::sin ((float) i * 0.05f) : 0.0f; }));
    }

    // A tagged set: `rows[c]` variations in column c.
    juce::StringArray taggedSet (SampleFolder& f, const std::vector<int>& rows)
    {
        // Each file is added as a "--sample" option followed by its full path, so the result can
        // be appended straight to the tool's arguments.
        juce::StringArray args;
        for (size_t c = 0; c < rows.size(); ++c)
            for (int r = 0; r < rows[c]; ++r)
            {
                // Later columns are louder: columns 0 to 4 get amplitudes 0.1, 0.25, 0.4, 0.55 and
                // 0.7.
                const auto amplitude = 0.1f + 0.15f * (float) c;
                args.add ("--sample");
                // The name carries the column as v (starting at 1) and the row as rr, so column 0,
                // row 2 is s_v1_rr3.wav. Each file is a 2400-sample sine decaying with a time
                // constant of 300 samples. The matrix tests find column c's files in matrix column
                // c, one row each.
                args.add (f.write ("s_v" + juce::String ((int) c + 1) + "_rr" + juce::String (r + 1) + ".wav",
                                   bufferOf (1, 2400, [=] (int, int i) { return amplitude * std::exp (-(float) i / 300.0f) * std::sin ((float) i * 0.3f); }))
                              .getFullPathName());
            }
        return args;
    }

    // The matrix geometry the tests compare against: they pair preset 2 with "--scale 200" and
    // read cell rectangles from it.
    MatrixGeometry matrixAt (int preset)
    {
        const auto l = computeEditorLayout (preset);
        return MatrixGeometry::of (l.matrixArea, l.scale);
    }
}

TEST (SnapshotTool, TheWindowHasItsSizeAtEachScale)
{
    SampleFolder f;
    // The 100 % size is 700 by 400 and the others scale it linearly: 1.5 gives 1050 by 600, 2
    // gives 1400 by 800. Comparing with getBounds also needs the origin at 0, 0.
    const std::pair<const char*, juce::Rectangle<int>> cases[] = {
        { "100", { 700, 400 } }, { "150", { 1050, 600 } }, { "200", { 1400, 800 } } };
    for (const auto& [scale, size] : cases)
    {
        // All three runs write the same shot.png in one folder; the delete in snapshot keeps each
        // size from coming from the previous scale's file.
        const auto s = snapshot (f, { "--scale", scale });
        ASSERT_EQ (s.exitCode, 0) << s.output;
        EXPECT_EQ (s.image.getBounds(), size) << scale;
    }
}

TEST (SnapshotTool, BadArgumentsExitWithTwoAndOneLine)
{
    SampleFolder f;
    // Each case is expected to be rejected: a scale the tool does not take, a panel name, an input
    // file and a setting that do not exist, and an unknown tooltip target.
    for (const auto& args : { juce::StringArray { "--scale", "125" }, juce::StringArray { "--open", "nothing" },
                              juce::StringArray { "--input", "/no/such.wav" }, juce::StringArray { "--set", "nothing=1" },
                              juce::StringArray { "--tooltip", "no.such.target" } })
    {
        const auto s = snapshot (f, args);
        EXPECT_EQ (s.exitCode, 2) << args.joinIntoString (" ");
        // trim drops the trailing newline before the prefix is checked.
        EXPECT_TRUE (s.output.trim().startsWith ("vembrik-snapshot: ")) << s.output;
        EXPECT_FALSE (s.image.isValid());
    }
}

TEST (SnapshotTool, ScopeFillAndThresholdLinesFollowDetail)
{
    // At 200 % the scope is (0, 272, 1400, 272): centre row 408, half height 136.
    // The threshold sits at ±T·136 with T the display value of the detail's
    // level: T(0) = 1 (−8.5 dB), T(1) = 0 (−46 dB), and for 0.5 (−19 dB)
    // T = (10^(−19/20) − 10^(−46/20)) / 0.3708255 = 0.28906, so ±39.3 rows.
    SampleFolder f;
    // With T = 0.28906, the lines fall at 408 − 39.3 = 368.7 and 408 + 39.3 = 447.3, so rows 368
    // and 447 are orange, while rows 362 and 453, about six rows beyond, are not. Rows 300 and 500
    // are inside the scope but away from both lines.
    const auto half = snapshot (f, { "--scale", "200", "--set", "detail=0.5" });
    ASSERT_EQ (half.exitCode, 0) << half.output;
    EXPECT_EQ (at (half, 700, 300).getARGB(), 0xFF0F1721u);      // nothing drawn there: the scope's fill
    EXPECT_EQ (at (half, 700, 500).getARGB(), 0xFF0F1721u);
    EXPECT_TRUE (isThresholdOrange (at (half, 700, 368)));
    EXPECT_TRUE (isThresholdOrange (at (half, 700, 447)));
    EXPECT_FALSE (isThresholdOrange (at (half, 700, 362)));
    EXPECT_FALSE (isThresholdOrange (at (half, 700, 453)));

    const auto top = snapshot (f, { "--scale", "200", "--set", "detail=0" });
    // At detail 0, T = 1 puts the upper line at 408 − 136 = 272, the first row of the scope.
    EXPECT_TRUE (isThresholdOrange (at (top, 700, 272)));      // at the scope's top edge
    EXPECT_FALSE (isThresholdOrange (at (top, 700, 368)));

    const auto centre = snapshot (f, { "--scale", "200", "--set", "detail=1" });
    // At detail 1, T = 0, so both lines are drawn on centre row 408.
    EXPECT_TRUE (isThresholdOrange (at (centre, 700, 408)));   // both lines meet the centre
    EXPECT_FALSE (isThresholdOrange (at (centre, 700, 368)));
}

TEST (SnapshotTool, MeterSegmentsLightAfterLoudInputAndGoDarkAfterSilence)
{
    // At 100 % the input bar is 4 wide at x 663 and its bottom segment covers
    // rows 373…376; the output bar starts at x 675.
    SampleFolder f;
    // One second of loud sine with no silence after it, so the meter is read while the input is
    // still loud.
    const auto loud = snapshot (f, { "--input", sineFile (f, "loud.wav", 1.0, 0.0).getFullPathName() });
    ASSERT_EQ (loud.exitCode, 0) << loud.output;
    // Column 665 lies inside the 4-wide input bar (663 to 666). Row 374 is its bottom segment and
    // row 330 a higher one; at amplitude 0.9 both are expected lit.
    EXPECT_TRUE (near (at (loud, 665, 374), 0xFFD5BF7A, 12)) << at (loud, 665, 374).toString();
    EXPECT_TRUE (near (at (loud, 665, 330), 0xFFD5BF7A, 12));

    // The same second of sine followed by three silent seconds: by the end the segments are
    // expected to have decayed below 150 of 765 brightness.
    const auto quiet = snapshot (f, { "--input", sineFile (f, "fading.wav", 1.0, 3.0).getFullPathName() });
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    EXPECT_LT (brightness (at (quiet, 665, 374)), 150) << at (quiet, 665, 374).toString();
    EXPECT_LT (brightness (at (quiet, 665, 330)), 150);
}

TEST (SnapshotTool, TheInformationPanelReplacesTheFadedMainPanel)
{
    SampleFolder f;
    const auto closed = snapshot (f, {});
    const auto open = snapshot (f, { "--open", "info" });
    ASSERT_EQ (open.exitCode, 0) << open.output;
    // With the panel closed, (350, 150) shows the scope's fill; the open panel must cover that
    // point.
    EXPECT_EQ (at (closed, 350, 150).getARGB(), 0xFF0F1721u);
    EXPECT_NE (at (open, 350, 150).getARGB(), 0xFF0F1721u);          // the scope is gone
    EXPECT_TRUE (near (at (open, 350, 150), 0xFF2C2A26, 8)) << at (open, 350, 150).toString();   // 18 % cream over black

    // The panel's logo is drawn: gold pixels inside its box under the panel's top.
    int gold = 0;
    // Scans rows 106 to 145 and columns 48 to 651, counting pixels with red over 150 and blue
    // under 140 as gold. More than 50 such pixels count as a drawn logo.
    for (int y = 106; y < 146; ++y)
        for (int x = 48; x < 652; ++x)
            gold += at (open, x, y).getRed() > 150 && at (open, x, y).getBlue() < 140 ? 1 : 0;
    EXPECT_GT (gold, 50);
}

TEST (SnapshotTool, WithoutItsBackgroundTheWindowPaintsOnBlack)
{
    SampleFolder f;
    const auto with = snapshot (f, {});
    const auto without = snapshot (f, { "--no-background" });
    ASSERT_EQ (without.exitCode, 0) << without.output;
    // (690, 350) is written as 200 + 150. All three points must be pure black without the
    // background and anything else with it.
    for (const auto& p : { juce::Point<int> (300, 10), juce::Point<int> (300, 300), juce::Point<int> (690, 200 + 150) })
    {
        EXPECT_EQ (at (without, p.x, p.y).getARGB(), 0xFF000000u) << p.toString();
        EXPECT_NE (at (with, p.x, p.y).getARGB(), 0xFF000000u) << p.toString();
    }
    // The scope's fill stays where it was, so only the background is missing.
    EXPECT_EQ (at (without, 350, 150).getARGB(), 0xFF0F1721u);       // the painted content is still there
}

TEST (SnapshotTool, AnEmptyMatrixShowsSixtyOutlinesAndNoRangeBar)
{
    SampleFolder f;
    const auto s = snapshot (f, { "--scale", "200" });
    const auto m = matrixAt (2);
    // Every cell of the matrixRows by matrixColumns grid is checked at 200 %, with its geometry
    // taken from preset 2.
    for (int row = 0; row < matrixRows; ++row)
        for (int column = 0; column < matrixColumns; ++column)
        {
            const auto cell = m.cell (row, column);
            // An empty cell's centre has the empty-cell fill exactly.
            EXPECT_EQ (at (s, cell.getCentre()).getARGB(), 0xFF06080Cu) << row << ", " << column;
            // One pixel in from the cell's left edge, at its vertical centre, lies on the outline,
            // whose colour must match within 3 per channel.
            EXPECT_TRUE (near (at (s, (int) cell.getX() + 1, (int) cell.getCentreY()), 0xFF1E222A, 3)) << row << ", " << column;
        }
    // With no samples loaded, the range bar's row under the first column stays almost black.
    EXPECT_LT (brightness (at (s, (int) m.cell (0, 0).getCentreX(), (int) m.rangeBarY())), 12);
}

TEST (SnapshotTool, ALoadedSetShadesFromGoldToRedAndVeilsColumnsOutsideTheRange)
{
    SampleFolder f;
    // Five columns of three variations each, so rows 0 to 2 of columns 0 to 4 are filled.
    const auto set = taggedSet (f, { 3, 3, 3, 3, 3 });
    auto args = set;
    args.addArray ({ "--scale", "200" });
    const auto full = snapshot (f, args);
    ASSERT_EQ (full.exitCode, 0) << full.output;
    // The later run adds velocityRangeEnd=0.6 to the same arguments.
    args.addArray ({ "--set", "velocityRangeEnd=0.6" });
    const auto narrow = snapshot (f, args);

    const auto m = matrixAt (2);
    const auto soft = at (full, m.cell (0, 0).getCentre()), hard = at (full, m.cell (0, 4).getCentre());
    // Gold means green above 0.8 of red (green·10 > red·8). The hard column's dark red means green
    // below half of red.
    EXPECT_GT (soft.getGreen() * 10, soft.getRed() * 8) << soft.toString();     // gold: green close to red
    EXPECT_LT (hard.getGreen() * 10, hard.getRed() * 5) << hard.toString();     // dark red
    // Cells beyond three variations and beyond five columns keep the empty fill.
    EXPECT_EQ (at (full, m.cell (3, 0).getCentre()).getARGB(), 0xFF06080Cu);     // no fourth variation
    EXPECT_EQ (at (full, m.cell (0, 5).getCentre()).getARGB(), 0xFF06080Cu);     // no sixth column

    // Outside the range: the same colour, veiled.
    EXPECT_LT (brightness (at (narrow, m.cell (0, 4).getCentre())), brightness (hard) / 2);
    // Column 1 lies inside the narrowed range, so its colour is identical in both shots.
    EXPECT_EQ (at (narrow, m.cell (0, 1).getCentre()), at (full, m.cell (0, 1).getCentre()));
    // The range bar spans the range's columns only.
    const auto barY = (int) m.rangeBarY();
    // At the bar's row, column 2 is lit (brightness over 60) and column 4, outside the range,
    // stays nearly black.
    EXPECT_GT (brightness (at (narrow, (int) m.cell (0, 2).getCentreX(), barY)), 60);
    EXPECT_LT (brightness (at (narrow, (int) m.cell (0, 4).getCentreX(), barY)), 12);
}

TEST (SnapshotTool, SevenVariationsShowFiveCellsAndAChevron)
{
    SampleFolder f;
    // Column 0 gets seven variations and column 1 two.
    auto args = taggedSet (f, { 7, 2 });
    args.addArray ({ "--scale", "200" });
    const auto s = snapshot (f, args);
    ASSERT_EQ (s.exitCode, 0) << s.output;

    const auto m = matrixAt (2);
    // Only five rows are shown, and the fifth (index 4) is filled.
    EXPECT_NE (at (s, m.cell (4, 0).getCentre()).getARGB(), 0xFF06080Cu);     // the fifth row is loaded
    // 272 is the scope's first row at 200 %, so the chevron is looked for halfway between the
    // matrix bottom and the scope.
    const auto chevronY = (int) ((m.bottom() + 272.0f) / 2.0f);               // halfway to the scope
    // Takes the brightest pixel of the seven rows around chevronY at the column's centre, which
    // allows for a few rows of rounding in where the chevron is drawn.
    auto brightest = [&] (int column)
    {
        int best = 0;
        for (int y = chevronY - 3; y <= chevronY + 3; ++y)
            best = std::max (best, brightness (at (s, (int) m.cell (0, column).getCentreX(), y)));
        return best;
    };
    EXPECT_GT (brightest (0), 120);
    EXPECT_LT (brightest (1), 12);                                            // two variations: no chevron
}

TEST (SnapshotTool, TheCurvePanelIsStraightAtZeroAndBentAtTheEnds)
{
    // At 200 % the curve's plot starts at x 444, is 200 wide, its baseline at
    // row 246 and its height 56: at u = 0.5 the line sits 56·f(0.5) above the
    // baseline, f(0.5) = 0.5 straight, 1 − 0.5^5 at +1 and 0.5^5 at −1.
    SampleFolder f;
    // 0.5^5 = 0.03125. The expected rows are 246 − 28 = 218 at curve 0, 246 − 56·0.96875 = 191.75
    // at +1 and 246 − 56·0.03125 = 244.25 at −1.
    const std::pair<const char*, float> cases[] = { { "0", 0.5f }, { "1", 1.0f - 0.03125f }, { "-1", 0.03125f } };
    for (const auto& [curve, shape] : cases)
    {
        const auto s = snapshot (f, { "--scale", "200", "--set", juce::String ("velocityCurve=") + curve });
        ASSERT_EQ (s.exitCode, 0) << s.output;
        int bestY = -1, best = 0;
        // Column 544 is 444 + 100, the plot's midpoint u = 0.5. The row where blue most exceeds
        // red is taken as the line. The strict > keeps the topmost of equal rows, and bestY stays
        // −1 if no pixel is bluer than it is red.
        for (int y = 160; y < 246; ++y)
        {
            const auto c = at (s, 544, y);
            const auto blueness = c.getBlue() - c.getRed();
            if (blueness > best) { best = blueness; bestY = y; }
        }
        EXPECT_NEAR (bestY, 246.0f - 56.0f * shape, 2.5f) << "curve " << curve;
    }
}

namespace
{
    // Reads the text in one region of a snapshot with tesseract.
    juce::String readText (SampleFolder& f, const juce::Image& image, juce::Rectangle<int> area)
    {
        // The crop is converted to RGB and drawn three times larger with high-quality resampling,
        // giving tesseract bigger glyphs.
        auto crop = image.getClippedImage (area).convertedToFormat (juce::Image::RGB);
        juce::Image big (juce::Image::RGB, area.getWidth() * 3, area.getHeight() * 3, true);
        {
            juce::Graphics g (big);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (crop, big.getBounds().toFloat());
        }
        // Dark text on light reads best.
        for (int y = 0; y < big.getHeight(); ++y)
            for (int x = 0; x < big.getWidth(); ++x)
            {
                const auto c = big.getPixelAt (x, y);
                // Inverts by the brightest channel, so light text of any hue turns dark and the
                // dark background turns light. A pixel (200, 180, 40) becomes grey 55.
                const auto v = (juce::uint8) (255 - juce::jmax (c.getRed(), c.getGreen(), c.getBlue()));
                big.setPixelAt (x, y, juce::Colour (v, v, v));
            }
        const auto file = f.folder.getChildFile ("ocr.png");
        // The earlier ocr.png is deleted because JUCE's FileOutputStream writes at the end of an
        // existing file. The inner braces close the stream before tesseract reads the image.
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (big, out);
        }
        juce::ChildProcess tesseract;
        // "-" sends the recognised text to stdout, and page segmentation mode 7 treats the image
        // as one line of text. If tesseract cannot start, the result is an empty string and the
        // comparisons fail.
        if (! tesseract.start (juce::StringArray { "tesseract", file.getFullPathName(), "-", "--psm", "7" }))
            return {};
        const auto text = tesseract.readAllProcessOutput();
        tesseract.waitForProcessToFinish (30000);
        return text.trim();
    }
}

TEST (SnapshotTool, TheInformationPanelShowsTheProjectsOneVersion)
{
    // The check looks only at this fixed path, so a tesseract installed elsewhere still skips the
    // test.
    if (! juce::File ("/usr/bin/tesseract").existsAsFile())
        GTEST_SKIP() << "tesseract is not installed (scripts/packages.txt installs it)";

    SampleFolder f;
    const auto s = snapshot (f, { "--scale", "200", "--open", "info" });
    ASSERT_EQ (s.exitCode, 0) << s.output;
    // The version line under the panel's logo, centred.
    EXPECT_EQ (readText (f, s.image, { 500, 306, 400, 44 }), juce::String ("Version ") + VEMBRIK_VERSION);
}

TEST (SnapshotTool, IndicatorTextsSitInTheirCells)
{
    if (! juce::File ("/usr/bin/tesseract").existsAsFile())
        GTEST_SKIP() << "tesseract is not installed (scripts/packages.txt installs it)";

    SampleFolder f;
    const auto s = snapshot (f, { "--scale", "200", "--name", "SNARE" });
    ASSERT_EQ (s.exitCode, 0) << s.output;
    const auto l = computeEditorLayout (2);
    const auto th = 16;   // the caption strip at the top of a cell

    const std::pair<IndicatorCell, const char*> texts[] = {
        { IndicatorCell::rrMode, "CYCLE" }, { IndicatorCell::rrReset, "HOST" }, { IndicatorCell::phase, "OFF" },
        { IndicatorCell::link, "OFF" }, { IndicatorCell::name, "SNARE" } };
    for (const auto& [cell, text] : texts)
        EXPECT_EQ (readText (f, s.image, l.cell (cell).withTrimmedTop (th).reduced (4, 2)), juce::String (text)) << (int) cell;

    // The filter cells: the value is centred in the bar under the caption.
    const std::pair<IndicatorCell, const char*> bars[] = { { IndicatorCell::highPass, "58Hz" }, { IndicatorCell::lowPass, "20.0kHz" } };
    for (const auto& [cell, text] : bars)
    {
        // The bar is the cell minus the caption and 6 more pixels at the top, 6 at the bottom and
        // 30 at each side. contains tolerates stray characters read from the bar's edges.
        const auto bar = l.cell (cell).withTrimmedTop (th + 6).withTrimmedBottom (6).reduced (30, 0);
        EXPECT_TRUE (readText (f, s.image, bar).contains (text)) << (int) cell;
    }
}

TEST (SnapshotTool, TheBrowserOpensAtAFolderWithFilesStaged)
{
    SampleFolder f;
    // Two files in Kit/Kick; kick_v1 is also staged into the bin.
    const auto kick = f.write ("Kit/Kick/kick_v1.wav", bufferOf (1, 2400, [] (int, int i) { return 0.5f * std::sin ((float) i * 0.1f); }));
    f.write ("Kit/Kick/kick_v2.wav", bufferOf (1, 2400, [] (int, int i) { return 0.8f * std::sin ((float) i * 0.1f); }));
    const auto folder = kick.getParentDirectory().getFullPathName();

    const auto closed = snapshot (f, {});
    const auto s = snapshot (f, { "--open", "browser", "--browse", folder, "--bin", kick.getFullPathName() });
    ASSERT_EQ (s.exitCode, 0) << s.output;

    // The backdrop hides the scope; the staged file is the BIN's first row,
    // selected (dark red), and the row under it is empty.
    EXPECT_EQ (at (closed, 350, 150).getARGB(), 0xFF0F1721u);
    EXPECT_NE (at (s, 350, 150).getARGB(), 0xFF0F1721u);
    // (680, 131) is on the bin's first row and (680, 150) on the row below.
    const auto staged = at (s, 680, 131), empty = at (s, 680, 150);
    EXPECT_GT (staged.getRed(), staged.getGreen() + 20) << staged.toString();
    EXPECT_LT (brightness (empty), 40) << empty.toString();

    // The last column lists the folder's two files: light text in its first two rows.
    auto lightPixels = [&] (int top)
    {
        int n = 0;
        for (int y = top; y < top + 19; ++y)
            for (int x = 356; x < 468; ++x)
                n += brightness (at (s, x, y)) > 500 ? 1 : 0;
        return n;
    };
    EXPECT_GT (lightPixels (104), 20);
    EXPECT_GT (lightPixels (123), 20);
    EXPECT_EQ (lightPixels (142), 0);
}

TEST (SnapshotTool, BrowseAndBinNeedTheOpenBrowser)
{
    SampleFolder f;
    const auto kick = f.write ("kick.wav", bufferOf (1, 2400, [] (int, int i) { return 0.5f * std::sin ((float) i * 0.1f); }));
    // Each case must fail with exit 2 and no image: --bin or --browse without --open browser, or,
    // with the browser open, a file or folder that does not exist.
    for (const auto& args : { juce::StringArray { "--bin", kick.getFullPathName() },
                              juce::StringArray { "--browse", f.folder.getFullPathName() },
                              juce::StringArray { "--open", "browser", "--bin", f.folder.getChildFile ("none.wav").getFullPathName() },
                              juce::StringArray { "--open", "browser", "--browse", f.folder.getChildFile ("none").getFullPathName() } })
    {
        const auto s = snapshot (f, args);
        EXPECT_EQ (s.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_FALSE (s.image.isValid()) << args.joinIntoString (" ");
    }
}
