/*
 * Checks tooltip lookup and the tooltip bubble of the editor. Point lookups go through
 * getTooltipForPoint, which fills a TooltipTarget with an id and a text. Timing and placement are
 * driven by a simulated pointer, whose position and buttons each refresh tick reads in place of
 * the real mouse. The last two tests call the free wrapping and layout functions directly, with no
 * window.
 */
#include "EditorFixture.h"
#include "editor/TooltipText.h"

using namespace vembrik;
using namespace vembrik::test;

namespace
{
    // Returns an empty string when no target answers, so "no tooltip" compares equal to
    // juce::String().
    juce::String tooltipAt (EditorFixture& f, juce::Point<int> p)
    {
        TooltipTarget target;
        return f.editor->getTooltipForPoint (p, target) ? target.id : juce::String();
    }

    // Each call replaces the previous simulated pointer. Passing a button modifier makes the
    // following ticks treat the pointer as pressed.
    void restPointer (EditorFixture& f, juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        f.editor->setSimulatedPointer (NewProjectAudioProcessorEditor::SimulatedPointer { p, mods });
    }
}

TEST (Tooltips, EveryTargetOfTheWindowIsFoundInsideItself)
{
    EditorFixture f;
    const auto& l = f.editor->getLayout();
    // LEVELING and OUTPUT are probed at the centres of their captions, and every other knob at the
    // centre of its knob rectangle.
    const std::pair<const char*, juce::Rectangle<int>> targets[] = {
        { "button.samples", l.samplesButton }, { "button.link", l.linkButton }, { "button.uiScale", l.uiScaleButton },
        { "knob.threshold", l.knobs[0] }, { "knob.depth", l.knobs[1] }, { "knob.hold", l.knobs[2] },
        { "knob.leveling", l.captions[3] }, { "knob.mix", l.knobs[4] }, { "knob.output", l.captions[5] },
        { "velocityCurve", l.velocityCurveArea },
        { "indicator.rrMode", l.cell (IndicatorCell::rrMode) }, { "indicator.rrReset", l.cell (IndicatorCell::rrReset) },
        { "indicator.phase", l.cell (IndicatorCell::phase) }, { "indicator.hpf", l.cell (IndicatorCell::highPass) },
        { "indicator.lpf", l.cell (IndicatorCell::lowPass) }, { "indicator.linkMode", l.cell (IndicatorCell::link) },
        { "indicator.name", l.cell (IndicatorCell::name) }, { "wave", l.cell (IndicatorCell::wave) },
        { "matrix", { l.matrixArea.getX() + 30, l.matrixArea.getY() + 10, 10, 10 } },
        // The output knob answers for the rectangle around it and its caption,
        // which reaches into the meters; the meters answer right of it.
        { "meters", { 680, 300, 10, 10 } }, { "logo", l.logoArea } };
    // Each area is probed at its centre. The id is streamed into the failure message, so a failure
    // names its target.
    for (const auto& [id, area] : targets)
        EXPECT_EQ (tooltipAt (f, area.getCentre()), juce::String (id)) << id;

    // The scope and the bare header have none.
    EXPECT_EQ (tooltipAt (f, l.scopeArea.getCentre()), juce::String());
    EXPECT_EQ (tooltipAt (f, { 350, 10 }), juce::String());
}

TEST (Tooltips, TheLinkCellSaysWhatAClickWouldDo)
{
    EditorFixture f;
    const auto cell = f.editor->getLayout().cell (IndicatorCell::link);
    TooltipTarget target;
    ASSERT_TRUE (f.editor->getTooltipForPoint (cell.getCentre(), target));
    EXPECT_EQ (target.text, "Link processing mode.\nChoose at least one LINK instance first.");

    NewProjectAudioProcessor other { &NewProjectAudioProcessorEditor::create };
    // The tooltip text changes only after a refresh tick, because the tooltip reads the selection
    // as the editor last saw it.
    f.connection().setSelectedInstanceLinkIds ({ other.getEditorConnection().getInstanceLinkId() });
    f.ticks (1);
    ASSERT_TRUE (f.editor->getTooltipForPoint (cell.getCentre(), target));
    EXPECT_EQ (target.text, "Link processing mode.\nClick to cycle ON / OFF.");
}

TEST (Tooltips, TheBubbleShowsAfterOneSecondAndAHeldButtonRestartsTheDelay)
{
    EditorFixture f;
    const auto& bubble = f.editor->getTooltipBubble();
    const auto caption = f.editor->getLayout().captions[3].getCentre();    // resting on LEVELING's caption

    restPointer (f, caption);
    f.ticks (60);                  // the first tick finds the target, 59 more are not yet a second
    EXPECT_FALSE (bubble.isVisible());
    // The 61st tick is the 60th after the target was found, and at that tick the bubble appears.
    f.ticks (1);
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_EQ (bubble.getText(), "Levels triggered sample dynamics.\nClick the knob to show/hide the velocity overlay.");

    // A held button hides the bubble at the next tick and restarts the count, so after release it
    // again takes 60 more ticks plus one.
    restPointer (f, caption, juce::ModifierKeys::leftButtonModifier);
    f.ticks (1);
    EXPECT_FALSE (bubble.isVisible());
    restPointer (f, caption);
    f.ticks (60);
    EXPECT_FALSE (bubble.isVisible());
    f.ticks (1);
    EXPECT_TRUE (bubble.isVisible());

    // Outside the window: gone at once.
    restPointer (f, { -5, 10 });
    f.ticks (1);
    EXPECT_FALSE (bubble.isVisible());
}

TEST (Tooltips, TheBubbleSitsBelowItsTargetOrAboveItNearTheBottom)
{
    EditorFixture f;
    const auto& bubble = f.editor->getTooltipBubble();

    restPointer (f, f.editor->getLayout().samplesButton.getCentre());
    f.ticks (61);
    ASSERT_TRUE (bubble.isVisible());
    // Near the top, the bubble starts 7 pixels below its target and keeps at least 6 pixels from
    // the right edge of the 700-wide window.
    EXPECT_EQ (bubble.getY(), f.editor->getLayout().samplesButton.getBottom() + 7);
    EXPECT_LE (bubble.getRight(), 700 - 6);

    const auto knob = f.editor->getLayout().knobs[2];
    restPointer (f, knob.getCentre());
    f.ticks (61);
    ASSERT_TRUE (bubble.isVisible());
    // For this knob the bubble is placed above it instead, with its bottom 7 pixels above the
    // knob's top.
    EXPECT_EQ (bubble.getBottom(), knob.getY() - 7);
}

TEST (Tooltips, AShortTooltipAt200PercentKeepsTheUnscaledMinimumWidth)
{
    // Preset 2 is the 200 % scale, so the font and the wrap width are computed for that factor.
    const auto sc = UiScale::forPreset (2);
    const auto font = getTooltipFont (sc.factor());
    const auto lines = wrapTooltipText ("OK", font, tooltipWrapWidth (sc, 1400));
    const auto bounds = layoutTooltipBubble (lines, font, sc, { 1380, 780, 16, 16 }, 1400, 800);
    // A two-letter text still gets a bubble 108 wide at 200 %.
    EXPECT_EQ (bounds.getWidth(), 108);
    EXPECT_EQ (bounds.getHeight(), 12 + 14 + 24);
    // The wrap width is the maximum bubble width of 416 minus 36, which gives 380.
    EXPECT_EQ (tooltipWrapWidth (sc, 1400), 416 - 36);   // the maximum width is 416

    // A long text fills lines up to the wrap width and stays within the maximum.
    const auto longLines = wrapTooltipText (juce::String::repeatedString ("word ", 60), font, tooltipWrapWidth (sc, 1400));
    const auto wide = layoutTooltipBubble (longLines, font, sc, { 10, 10, 10, 10 }, 1400, 800).getWidth();
    EXPECT_LE (wide, 416);
    // Greedy filling means that the widest line cannot be more than one "word " short of the wrap
    // width.
    EXPECT_GT (wide, 416 - 36 - (int) font.getStringWidthFloat ("word "));
}

TEST (Tooltips, WrappingIsGreedyAndKeepsLongWordsWhole)
{
    // The limit is the width of "alpha beta" rounded up, so that pair fits exactly on one line and
    // any further word starts a new line.
    const juce::Font font (10.0f);
    const auto width = [&] (const juce::String& s) { return (int) std::ceil (font.getStringWidthFloat (s)); };
    const auto max = width ("alpha beta");

    struct Case { const char* text; juce::StringArray lines; };
    // Runs of spaces and tabs act as one break and are trimmed at both ends. An empty line between
    // two breaks stays as "". A word wider than the limit takes a line of its own and is not
    // split.
    const Case cases[] = {
        { "alpha beta gamma", { "alpha beta", "gamma" } },
        { "  alpha \t beta  ", { "alpha beta" } },
        { "alpha\n\nbeta", { "alpha", "", "beta" } },
        { "extraordinarilylongword alpha", { "extraordinarilylongword", "alpha" } },
        { "alpha extraordinarilylongword", { "alpha", "extraordinarilylongword" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wrapTooltipText (c.text, font, max), c.lines) << c.text;
}
