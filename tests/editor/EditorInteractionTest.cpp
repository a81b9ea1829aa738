/*
 * Drives the real editor with EditorFixture's synthetic mouse and checks the results in parameter
 * values, host gesture notifications, editor state, and the voices the audio thread starts.
 * Positions are taken from the editor's own layout and from MatrixGeometry, so each test aims at
 * the rectangles the editor itself uses. voicesStarted both runs audio and drains the analysis
 * feed, so each call reports only the starts since the previous call. Tests therefore call it once
 * after setup to discard earlier starts.
 */
#include "EditorFixture.h"
#include "engine/ParameterTable.h"
#include "editor/MatrixGeometry.h"

using namespace vembrik;
using namespace vembrik::test;

namespace
{
    juce::Point<float> cellCentre (EditorFixture& f, int row, int column)
    {
        const auto& l = f.editor->getLayout();
        // Builds the matrix geometry from the layout's area and scale and returns the centre of
        // the given cell, in window coordinates.
        return MatrixGeometry::of (l.matrixArea, l.scale).cell (row, column).getCentre();
    }

    juce::Point<float> indicatorCentre (EditorFixture& f, IndicatorCell cell)
    {
        return f.editor->getLayout().cell (cell).toFloat().getCentre();
    }

    // Voice starts the audio thread reports through the analysis feed.
    int voicesStarted (EditorFixture& f)
    {
        // Three silent blocks let the audio thread serve any pending audition before the feed is
        // read. Up to 512 records are drained, and their voiceStarted values are summed.
        f.process (3);
        std::array<ScopeColumn, 512> records;
        const auto n = f.connection().drainAnalysis (records.data(), (int) records.size());
        int started = 0;
        for (int i = 0; i < n; ++i)
            started += records[(size_t) i].voiceStarted;
        return started;
    }
}

TEST (EditorInteraction, ACellClickAuditionsItOnceAndTheAudioThreadPlaysIt)
{
    EditorFixture f;
    // Loads five velocity columns with three variations each.
    f.loadTaggedSet (5, { 3 });
    f.connection().setPlainValue (ParameterIds::mix, 1.0f, true);
    // Discards any voice starts caused by the load.
    voicesStarted (f);

    f.click (cellCentre (f, 1, 2));
    EXPECT_EQ (voicesStarted (f), 1);
    // The clicked cell's flash is at full strength right after the click, before any refresh tick.
    EXPECT_EQ (f.editor->getEditorState().flashes.cell[1][2], 1.0f);
    EXPECT_EQ (voicesStarted (f), 0);   // one request, served once

    // Silent input with mix 1: only the auditioned sample sounds.
    f.click (cellCentre (f, 0, 4));
    // With silent input, a peak above 0.05 can only come from the auditioned sample.
    EXPECT_GT (f.process (2), 0.05f);
}

TEST (EditorInteraction, ASweepAuditionsEachCellOnceAndACellAgainAfterLeavingIt)
{
    EditorFixture f;
    f.loadTaggedSet (5, { 3 });
    // Clears any voice starts left over from loading.
    voicesStarted (f);

    const auto a = cellCentre (f, 0, 0), b = cellCentre (f, 0, 1);
    f.press (a);
    EXPECT_EQ (voicesStarted (f), 1);
    f.drag (a, a + juce::Point<float> (1, 0));     // still the same cell
    EXPECT_EQ (voicesStarted (f), 0);
    // Entering a new cell during the same press auditions it.
    f.drag (a, b);
    EXPECT_EQ (voicesStarted (f), 1);
    f.drag (a, a);                                 // back to the first cell
    // Coming back to a cell after leaving it counts as a new entry, so the cell sounds again.
    EXPECT_EQ (voicesStarted (f), 1);
    f.release (a, a);
}

TEST (EditorInteraction, CellsOutsideTheRangeTheRowsOrTheGapsAuditionNothing)
{
    EditorFixture f;
    // The last column has a single variation.
    f.loadTaggedSet (5, { 3, 3, 3, 3, 1 });
    f.connection().setPlainValue (ParameterIds::velocityRangeEnd, 0.6f, true);   // columns 0…2
    voicesStarted (f);

    const auto& l = f.editor->getLayout();
    const auto g = MatrixGeometry::of (l.matrixArea, l.scale);
    // The gap point lies half a gap left of boundary 1, on the first row's height.
    const juce::Point<float> misses[] = {
        cellCentre (f, 0, 3),                                      // outside the range
        cellCentre (f, 3, 1),                                      // no fourth variation
        cellCentre (f, 0, 7),                                      // no such column
        { g.boundaryX (1) - g.gap / 2.0f, cellCentre (f, 0, 0).y } // in the gap between two cells
    };
    for (const auto& p : misses)
    {
        f.click (p);
        // Printing the point shows which miss sounded.
        EXPECT_EQ (voicesStarted (f), 0) << p.toString();
    }
}

TEST (EditorInteraction, FilterDragsSweepTheRangeAndADoublePressRestoresTheDefault)
{
    EditorFixture f;
    const auto hpf = parameterIndex (f.processor, ParameterIds::inputHPF);
    const auto cell = f.editor->getLayout().cell (IndicatorCell::highPass).toFloat();
    // The drag distance is the cell width less 16 px, which the test expects to be enough to reach
    // either end of the normalised range from the cell's centre.
    const auto sweep = cell.getWidth() - 16.0f;
    const auto start = indicatorCentre (f, IndicatorCell::highPass);

    f.press (start);
    f.drag (start, start + juce::Point<float> (sweep, 0));
    EXPECT_FLOAT_EQ (f.connection().getNormalisedValue (ParameterIds::inputHPF), 1.0f);
    // Both drags are given the same press point, so the second reaches the low end instead of
    // returning to the middle.
    f.drag (start, start - juce::Point<float> (sweep, 0));
    EXPECT_FLOAT_EQ (f.connection().getNormalisedValue (ParameterIds::inputHPF), 0.0f);
    f.release (start, start);
    // One press and release makes exactly one gesture, however many drags it contains.
    EXPECT_EQ (f.host.gestureCount (hpf), 1);
    // Called only for the checks it records.
    f.host.changesInsideGestures (hpf);

    // A double press restores 58 and opens a second gesture.
    f.click (start, 2);
    EXPECT_FLOAT_EQ (f.value (ParameterIds::inputHPF), 58.0f);
    EXPECT_EQ (f.host.gestureCount (hpf), 2);
    f.host.changesInsideGestures (hpf);
}

TEST (EditorInteraction, TheCurveDragsWithThePanelHeightAndResetsOnADoublePress)
{
    EditorFixture f;
    const auto curve = parameterIndex (f.processor, ParameterIds::velocityCurve);
    const auto area = f.editor->getLayout().velocityCurveArea.toFloat();
    const auto start = area.getCentre();

    f.press (start);
    // At 100 % the curve area is 54 px tall, so a 13.5 px drag upward is expected to add 0.5. A
    // full height spans 2, which matches the limits of −1 and 1.
    f.drag (start, start - juce::Point<float> (0, area.getHeight() / 4.0f));   // up a quarter: +0.5
    EXPECT_NEAR (f.value (ParameterIds::velocityCurve), 0.5f, 0.001f);
    f.drag (start, start + juce::Point<float> (0, area.getHeight()));          // down: limited at −1
    EXPECT_FLOAT_EQ (f.value (ParameterIds::velocityCurve), -1.0f);
    f.release (start, start);

    f.click (start, 2);
    EXPECT_FLOAT_EQ (f.value (ParameterIds::velocityCurve), 0.0f);
    // Two gestures: the drag and the double press.
    EXPECT_EQ (f.host.gestureCount (curve), 2);
    f.host.changesInsideGestures (curve);
}

TEST (EditorInteraction, ChoiceCellsCycleAndWrap)
{
    EditorFixture f;
    const auto rrMode = parameterIndex (f.processor, ParameterIds::rrMode);
    const auto rrReset = parameterIndex (f.processor, ParameterIds::rrReset);
    for (const auto expected : { 1.0f, 2.0f, 0.0f })      // "Random", "Random No-Repeat", back to "Cycle"
    {
        f.click (indicatorCentre (f, IndicatorCell::rrMode));
        EXPECT_EQ (f.value (ParameterIds::rrMode), expected);
    }
    // Each click is its own gesture carrying one change, which makes three in all.
    EXPECT_EQ (f.host.changesInsideGestures (rrMode).size(), 3u);

    f.click (indicatorCentre (f, IndicatorCell::rrReset));
    EXPECT_EQ (f.value (ParameterIds::rrReset), 2.0f);    // from "Host Transport" to "Threshold Timeout"
    EXPECT_EQ (f.host.changesInsideGestures (rrReset).size(), 1u);

    // The phase cell toggles between 0 and 1.
    f.click (indicatorCentre (f, IndicatorCell::phase));
    EXPECT_EQ (f.value (ParameterIds::phaseInvert), 1.0f);
    f.click (indicatorCentre (f, IndicatorCell::phase));
    EXPECT_EQ (f.value (ParameterIds::phaseInvert), 0.0f);
}

TEST (EditorInteraction, TheLinkCellWithoutASelectionOnlyKeepsLinkingOff)
{
    EditorFixture f;
    // Mode 0 is set first so that the click's effect can be seen.
    f.connection().setPlainValue (ParameterIds::instanceLinkMode, 0.0f, true);
    f.click (indicatorCentre (f, IndicatorCell::link));
    EXPECT_EQ (f.value (ParameterIds::instanceLinkMode), 1.0f);   // "Off"
    EXPECT_EQ (f.value (ParameterIds::instanceLinkEnable), 0.0f);
}

TEST (EditorInteraction, TheWaveCellIgnoresPresses)
{
    EditorFixture f;
    f.loadTaggedSet (2, { 1 });
    // Drops the events caused by loading, so any remaining event would have to come from the wave
    // cell.
    f.host.events.clear();
    f.click (indicatorCentre (f, IndicatorCell::wave));
    f.click (indicatorCentre (f, IndicatorCell::wave), 2);
    EXPECT_TRUE (f.host.events.empty());
    EXPECT_EQ (voicesStarted (f), 0);
}

TEST (EditorInteraction, RangeHandlesSnapNeverCrossAndStoreFractionsOfTheShownColumns)
{
    EditorFixture f;
    f.loadTaggedSet (20, { 1 });                  // 20 bins shown in 12 columns
    const auto& l = f.editor->getLayout();
    const auto g = MatrixGeometry::of (l.matrixArea, l.scale);
    // The handles are pressed at the height of the range bar.
    const auto y = g.rangeBarY();
    const auto end = parameterIndex (f.processor, ParameterIds::velocityRangeEnd);

    // The end handle to boundary 6 of 12.
    const juce::Point<float> endHandle { g.boundaryX (12), y };
    f.press (endHandle);
    // Releasing 2 px past boundary 6 snaps to that boundary, giving 6/12 = 0.5.
    f.drag (endHandle, { g.boundaryX (6) + 2.0f, y });
    f.release (endHandle, { g.boundaryX (6) + 2.0f, y });
    EXPECT_FLOAT_EQ (f.value (ParameterIds::velocityRangeEnd), 0.5f);
    EXPECT_EQ (f.host.gestureCount (end), 1);
    f.host.changesInsideGestures (end);

    // The start handle dragged onto the end stops one column before it.
    const juce::Point<float> startHandle { g.boundaryX (0), y };
    f.press (startHandle);
    // The end handle is at boundary 6, so the start stops at boundary 5, which is 5/12 ≈ 0.417.
    f.drag (startHandle, { g.boundaryX (9), y });
    f.release (startHandle, { g.boundaryX (9), y });
    EXPECT_NEAR (f.value (ParameterIds::velocityRangeStart), 5.0f / 12.0f, 0.001f);

    // The end handle dragged left of the start leaves one column.
    f.press ({ g.boundaryX (6), y });
    f.drag ({ g.boundaryX (6), y }, { g.boundaryX (1), y });
    f.release ({ g.boundaryX (6), y }, { g.boundaryX (1), y });
    EXPECT_NEAR (f.value (ParameterIds::velocityRangeEnd), 6.0f / 12.0f, 0.001f);
}

TEST (EditorInteraction, OptionClickClearsTheSetEvenOnAnEmptyMatrix)
{
    EditorFixture f;
    f.loadTaggedSet (3, { 2 });
    // The first value of the mapping shape is the number of loaded columns.
    EXPECT_EQ (f.connection().getSampleMappingShape().first, 3);

    // Left button with Alt (Option) held.
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    f.click (cellCentre (f, 0, 1), 1, alt);
    EXPECT_EQ (f.connection().getSampleMappingShape().first, 0);
    EXPECT_TRUE (f.connection().getSelectedSampleFiles().isEmpty());

    // Cell (4, 11) of a now empty matrix.
    f.click (cellCentre (f, 4, 11), 1, alt);        // nothing loaded: still handled, nothing breaks
    EXPECT_EQ (f.connection().getSampleMappingShape().first, 0);
}

TEST (EditorInteraction, TheLogoOpensTheInformationPanelAndAnyPressClosesIt)
{
    EditorFixture f;
    const auto logo = f.editor->getLayout().logoArea.toFloat().getCentre();
    f.click (logo);
    EXPECT_TRUE (f.editor->getEditorState().infoPanelOpen);
    // A click on a matrix cell closes the panel.
    f.click (cellCentre (f, 0, 0));
    EXPECT_FALSE (f.editor->getEditorState().infoPanelOpen);
}
