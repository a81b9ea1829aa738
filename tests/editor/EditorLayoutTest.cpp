/*
 * Pins the rectangles that computeEditorLayout and computeSampleBrowserLayout produce at the three
 * scale presets (100 %, 150 % and 200 %) against literal reference values. Each table row pairs a
 * name for failure messages with a function that picks one rectangle, plus the three expected
 * values indexed by preset. The browser layout is computed from the editor's panelArea and scale,
 * so any change to the editor layout also moves every browser expectation. Presets outside 0 to 2
 * and areas without size are checked separately.
 */
#include "editor/EditorLayout.h"
#include "browser/SampleBrowserLayout.h"

#include <gtest/gtest.h>

using namespace vembrik;

namespace
{
    using R = juce::Rectangle<int>;

    struct LayoutCase
    {
        const char* name;
        // A captureless lambda converts to this function pointer, so the table can be a plain
        // const array.
        R (*pick) (const EditorLayout&);
        std::array<R, 3> expected;   // at 100 %, 150 %, 200 %
    };

    // The vertical bands stack at 100 %: matrixArea runs from 70 to 136, scopeArea from 136 to
    // 272, and panelArea covers both with a height of 202 = 66 + 136. Values with exact multiples
    // scale straight across, as the window does from 700×400 to 1050×600 to 1400×800.
    const LayoutCase layoutCases[] = {
        { "window",            [] (const EditorLayout& l) { return l.bounds(); },            { R (0, 0, 700, 400), R (0, 0, 1050, 600), R (0, 0, 1400, 800) } },
        { "matrixArea",        [] (const EditorLayout& l) { return l.matrixArea; },          { R (0, 70, 700, 66), R (0, 105, 1050, 99), R (0, 140, 1400, 132) } },
        { "velocityCurveArea", [] (const EditorLayout& l) { return l.velocityCurveArea; },   { R (214, 76, 116, 54), R (321, 114, 174, 81), R (428, 152, 232, 108) } },
        { "indicatorArea",     [] (const EditorLayout& l) { return l.indicatorArea; },       { R (335, 76, 354, 54), R (503, 114, 531, 81), R (670, 152, 708, 108) } },
        { "SAMPLES button",    [] (const EditorLayout& l) { return l.samplesButton; },       { R (577, 24, 85, 23), R (865, 36, 128, 34), R (1153, 48, 171, 46) } },
        { "LINK button",       [] (const EditorLayout& l) { return l.linkButton; },          { R (488, 24, 85, 23), R (731, 36, 128, 34), R (974, 48, 171, 46) } },
        { "scopeArea",         [] (const EditorLayout& l) { return l.scopeArea; },           { R (0, 136, 700, 136), R (0, 204, 1050, 204), R (0, 272, 1400, 272) } },
        { "panelArea",         [] (const EditorLayout& l) { return l.panelArea; },           { R (0, 70, 700, 202), R (0, 105, 1050, 303), R (0, 140, 1400, 404) } },
        { "infoPanelArea",     [] (const EditorLayout& l) { return l.infoPanelArea; },       { R (32, 92, 636, 158), R (48, 138, 954, 237), R (64, 184, 1272, 316) } },
        { "first knob",        [] (const EditorLayout& l) { return l.knobs[0]; },            { R (39, 293, 79, 79), R (58, 439, 118, 118), R (77, 585, 158, 158) } },
        { "first caption",     [] (const EditorLayout& l) { return l.captions[0]; },         { R (24, 361, 108, 24), R (36, 542, 163, 36), R (48, 722, 217, 48) } },
        { "meterArea",         [] (const EditorLayout& l) { return l.meterArea; },           { R (648, 278, 46, 108), R (972, 417, 69, 162), R (1296, 556, 92, 216) } },
        { "scale button",      [] (const EditorLayout& l) { return l.uiScaleButton; },       { R (690, 390, 8, 8), R (1035, 585, 12, 12), R (1380, 780, 16, 16) } },
        { "logoArea",          [] (const EditorLayout& l) { return l.logoArea; },            { R (38, 17, 130, 38), R (57, 25, 195, 58), R (76, 34, 260, 76) } },
    };
}

TEST (EditorLayout, ReferenceRectanglesAtEveryScale)
{
    // The preset number also indexes each case's expected array.
    for (int preset = 0; preset < 3; ++preset)
    {
        const auto layout = computeEditorLayout (preset);
        for (const auto& c : layoutCases)
            EXPECT_EQ (c.pick (layout), c.expected[(size_t) preset]) << c.name << " at preset " << preset;

        // Every indicator cell has the same size at a given preset, for example 85×25 at 100 %.
        const std::array<std::pair<int, int>, 3> cellSizes { { { 85, 25 }, { 128, 37 }, { 171, 50 } } };
        for (const auto& cell : layout.indicatorCells)
        {
            EXPECT_EQ (cell.getWidth(), cellSizes[(size_t) preset].first) << "preset " << preset;
            EXPECT_EQ (cell.getHeight(), cellSizes[(size_t) preset].second) << "preset " << preset;
        }
    }
}

TEST (EditorLayout, IndicatorGridKnobRowAndNameEditorAt100)
{
    const auto l = computeEditorLayout (0);

    // A 2×4 grid. The columns sit at x 335, 424, 513 and 602, an 89 px pitch made of an 85 px cell
    // and a 4 px gap. The rows sit at y 76 and 105, which is 25 + 4.
    const std::pair<IndicatorCell, R> cells[] = {
        { IndicatorCell::rrMode, R (335, 76, 85, 25) },  { IndicatorCell::rrReset, R (424, 76, 85, 25) },
        { IndicatorCell::phase, R (513, 76, 85, 25) },   { IndicatorCell::link, R (602, 76, 85, 25) },
        { IndicatorCell::highPass, R (335, 105, 85, 25) }, { IndicatorCell::lowPass, R (424, 105, 85, 25) },
        { IndicatorCell::wave, R (513, 105, 85, 25) },   { IndicatorCell::name, R (602, 105, 85, 25) } };
    for (const auto& [cell, expected] : cells)
        EXPECT_EQ (l.cell (cell), expected) << (int) cell;

    // Knobs and captions share a 108 px pitch. Each 79 px knob is centred in its caption: 24 +
    // (108 − 79) / 2 = 38.5, which lands at 39.
    const int knobX[] = { 39, 147, 255, 363, 471, 579 };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (l.knobs[i], R (knobX[i], 293, 79, 79)) << "knob " << i;
        EXPECT_EQ (l.captions[i], R (24 + 108 * (int) i, 361, 108, 24)) << "caption " << i;
    }

    // The name editor lies inside the name cell (602, 105, 85, 25), inset 4 px on each side (602 +
    // 4 = 606, 85 − 8 = 77), with its top 12 px below the cell's top.
    EXPECT_EQ (l.nameEditor, R (606, 117, 77, 9));
    // matrixWidth is a float, so it is compared with a tolerance.
    EXPECT_NEAR (l.matrixWidth, 204.848f, 1e-3f);
}

TEST (EditorLayout, PresetsOutsideTheRangeAreLimited)
{
    // −3 gives the preset 0 size and 7 gives the preset 2 size.
    EXPECT_EQ (computeEditorLayout (-3).bounds(), R (0, 0, 700, 400));
    EXPECT_EQ (computeEditorLayout (7).bounds(), R (0, 0, 1400, 800));
}

// At preset 1 (×1.5), the rectangle (1, 1, 1, 1) has its corner 1.5 taken down to 1 and its far
// edge at 2 × 1.5 = 3, giving (1, 1, 2, 2). At preset 2 every value doubles exactly.
TEST (EditorLayout, ScaledRectCoversTheScaledOriginal)
{
    // floor of the corner, ceiling of the far edge
    EXPECT_EQ (UiScale::forPreset (1).scaledRect ({ 1, 1, 1, 1 }), R (1, 1, 2, 2));
    EXPECT_EQ (UiScale::forPreset (2).scaledRect ({ 3, 5, 7, 9 }), R (6, 10, 14, 18));
}

TEST (SampleBrowserLayout, ReferenceBoundsAtEveryScale)
{
    struct Case { const char* name; R (*pick) (const SampleBrowserLayout&); std::array<R, 3> expected; };
    // At 100 % the buttons share one row at y 78, which is 8 px below the panel's top of 70. The
    // four columns are 112 px wide on a 116 px pitch. binFrame lies 3 px outside the span from the
    // button row (75 = 78 − 3) to the bottom of the bin list (241 = 238 + 3), and it is 226 = 220
    // + 6 px wide.
    const Case cases[] = {
        { "title",    [] (const SampleBrowserLayout& l) { return l.titleLabel; },        { R (8, 78, 92, 20), R (12, 117, 138, 30), R (16, 156, 184, 40) } },
        { "back",     [] (const SampleBrowserLayout& l) { return l.backButton; },        { R (104, 78, 26, 20), R (156, 117, 39, 30), R (208, 156, 52, 40) } },
        { "up",       [] (const SampleBrowserLayout& l) { return l.upButton; },          { R (134, 78, 38, 20), R (201, 117, 57, 30), R (268, 156, 76, 40) } },
        { "places",   [] (const SampleBrowserLayout& l) { return l.placesButton; },      { R (176, 78, 58, 20), R (264, 117, 87, 30), R (352, 156, 116, 40) } },
        { "preview",  [] (const SampleBrowserLayout& l) { return l.previewButton; },     { R (238, 78, 70, 20), R (357, 117, 105, 30), R (476, 156, 140, 40) } },
        { "add sel",  [] (const SampleBrowserLayout& l) { return l.addSelectedButton; }, { R (352, 78, 56, 20), R (528, 117, 84, 30), R (704, 156, 112, 40) } },
        { "add all",  [] (const SampleBrowserLayout& l) { return l.addAllButton; },      { R (412, 78, 56, 20), R (618, 117, 84, 30), R (824, 156, 112, 40) } },
        { "remove",   [] (const SampleBrowserLayout& l) { return l.removeButton; },      { R (472, 78, 52, 20), R (708, 117, 78, 30), R (944, 156, 104, 40) } },
        { "clear",    [] (const SampleBrowserLayout& l) { return l.clearButton; },       { R (528, 78, 52, 20), R (792, 117, 78, 30), R (1056, 156, 104, 40) } },
        { "load bin", [] (const SampleBrowserLayout& l) { return l.loadBinButton; },     { R (584, 78, 52, 20), R (876, 117, 78, 30), R (1168, 156, 104, 40) } },
        { "cancel",   [] (const SampleBrowserLayout& l) { return l.cancelButton; },      { R (640, 78, 52, 20), R (960, 117, 78, 30), R (1280, 156, 104, 40) } },
        { "column 0", [] (const SampleBrowserLayout& l) { return l.columns[0]; },        { R (8, 104, 112, 134), R (12, 156, 168, 201), R (16, 208, 224, 268) } },
        { "column 1", [] (const SampleBrowserLayout& l) { return l.columns[1]; },        { R (124, 104, 112, 134), R (186, 156, 168, 201), R (248, 208, 224, 268) } },
        { "column 2", [] (const SampleBrowserLayout& l) { return l.columns[2]; },        { R (240, 104, 112, 134), R (360, 156, 168, 201), R (480, 208, 224, 268) } },
        { "column 3", [] (const SampleBrowserLayout& l) { return l.columns[3]; },        { R (356, 104, 112, 134), R (534, 156, 168, 201), R (712, 208, 224, 268) } },
        { "bin label", [] (const SampleBrowserLayout& l) { return l.binLabel; },         { R (472, 104, 80, 18), R (708, 156, 120, 27), R (944, 208, 160, 36) } },
        { "bin list", [] (const SampleBrowserLayout& l) { return l.binList; },           { R (472, 122, 220, 116), R (708, 183, 330, 174), R (944, 244, 440, 232) } },
        { "path bar", [] (const SampleBrowserLayout& l) { return l.pathBar; },           { R (8, 244, 684, 20), R (12, 366, 1026, 30), R (16, 488, 1368, 40) } },
        { "bin frame", [] (const SampleBrowserLayout& l) { return l.binFrame; },         { R (469, 75, 226, 166), R (704, 113, 338, 248), R (938, 150, 452, 332) } },
    };

    for (int preset = 0; preset < 3; ++preset)
    {
        const auto editor = computeEditorLayout (preset);
        const auto browser = computeSampleBrowserLayout (editor.panelArea, editor.scale);
        // ASSERT stops the test here, since the cases below dereference the layout.
        ASSERT_TRUE (browser.has_value());
        for (const auto& c : cases)
            EXPECT_EQ (c.pick (*browser), c.expected[(size_t) preset]) << c.name << " at preset " << preset;
    }
}

TEST (SampleBrowserLayout, AnAreaWithoutSizeLaysOutNothing)
{
    // A zero-width area and a negative-height area both give no layout.
    EXPECT_FALSE (computeSampleBrowserLayout ({ 0, 70, 0, 202 }, UiScale::forPreset (0)).has_value());
    EXPECT_FALSE (computeSampleBrowserLayout ({ 0, 70, 700, -1 }, UiScale::forPreset (0)).has_value());
}
