/*
 * Implements the test harness that opens a prepared processor with its real editor, logs what the
 * host hears of parameter changes, and drives the editor with synthetic mouse events. The
 * constructor prepares the processor and attaches the HostLog before the window exists, and the
 * destructor removes the window before detaching the log. loadTaggedSet writes generated WAV files
 * into the sample folder and loads them through the editor connection. process pushes blocks
 * through processBlock and reports the output peak. Both HostLog queries scan the same recorded
 * event list for one parameter index.
 */
#include "EditorFixture.h"

namespace vembrik::test
{

// Walks one index's events in order while tracking whether a gesture is open, collecting each
// change's value. A gtest failure is recorded for a nested begin, an end without a begin, a change
// outside a gesture, or a gesture still open at the end, and the values are returned anyway. For
// example, begin, change 0.2, change 0.4, end gives {0.2, 0.4}.
std::vector<float> HostLog::changesInsideGestures (int index) const
{
    std::vector<float> values;
    auto open = false;
    for (const auto& e : events)
    {
        if (e.index != index)
            continue;
        if (e.kind == Event::begin)       { EXPECT_FALSE (open) << "nested gesture"; open = true; }
        else if (e.kind == Event::end)    { EXPECT_TRUE (open) << "end without begin"; open = false; }
        else                              { EXPECT_TRUE (open) << "change outside a gesture"; values.push_back (e.value); }
    }
    EXPECT_FALSE (open) << "gesture left open";
    return values;
}

int HostLog::gestureCount (int index) const
{
    // Only begin events are counted, so a gesture that is never closed still counts once.
    int n = 0;
    for (const auto& e : events)
        n += (e.index == index && e.kind == Event::begin) ? 1 : 0;
    return n;
}

// Returns the parameter's position in getParameters(), or -1 when no parameter with an ID matches.
// Parameters without an ID are skipped.
int parameterIndex (NewProjectAudioProcessor& p, const char* id)
{
    const auto& params = p.getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]); withId != nullptr && withId->paramID == id)
            return i;
    return -1;
}

EditorFixture::EditorFixture()
{
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    // The listener is attached before createEditor, so anything the window reports to the host
    // while opening is logged too.
    processor.addListener (&host);
    editor.reset (dynamic_cast<NewProjectAudioProcessorEditor*> (processor.createEditor()));
    editor->setVisible (true);
}

EditorFixture::~EditorFixture()
{
    // The window is destroyed first, so notifications it sends while closing still reach a live
    // host log.
    editor.reset();
    processor.removeListener (&host);
}

void EditorFixture::loadTaggedSet (int columns, std::vector<int> rowsPerColumn)
{
    juce::Array<juce::File> files;
    for (int c = 0; c < columns; ++c)
    {
        // A single count applies to every column; otherwise entry c is used, so the vector needs
        // one entry per column. For example, (5, {3}) writes 15 files, named hit_v1_rr1 to
        // hit_v5_rr3.
        const auto rows = rowsPerColumn.size() == 1 ? rowsPerColumn[0] : rowsPerColumn[(size_t) c];
        for (int r = 0; r < rows; ++r)
        {
            // A short decaying tone, louder for harder columns.
            const auto amplitude = 0.1f + 0.8f * (float) c / (float) std::max (columns - 1, 1);
            // The tone is 2400 samples long, which is 50 ms at 48 kHz, and its envelope falls by a
            // factor of e every 400 samples. The sine's step grows with the row, so the variations
            // within a column differ in pitch.
            const auto audio = testing::bufferOf (1, 2400, [=] (int, int i)
                { return amplitude * std::exp (-(float) i / 400.0f) * std::sin ((float) i * 0.2f * (float) (r + 1)); });
            files.add (samples.write ("hit_v" + juce::String (c + 1) + "_rr" + juce::String (r + 1) + ".wav", audio, rate));
        }
    }
    // ASSERT_TRUE only returns from this function, so the calling test carries on after a failed
    // load.
    ASSERT_TRUE (connection().loadSampleLayers (files));
}

float EditorFixture::process (int blocks, float inputLevel)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        // Only channel 0 receives the input level; channel 1 stays cleared. The peak is also read
        // from channel 0 alone.
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, inputLevel);
        processor.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, blockSize));
    }
    return peak;
}

void EditorFixture::press (juce::Point<float> p, int clicks, juce::ModifierKeys mods)
{
    editor->mouseDown (mouseEvent (*editor, p, p, false, clicks, mods));
}

void EditorFixture::drag (juce::Point<float> from, juce::Point<float> to)
{
    editor->mouseDrag (mouseEvent (*editor, to, from, true));
}

void EditorFixture::release (juce::Point<float> from, juce::Point<float> at)
{
    // The last flag is true only when the pointer ends somewhere other than where it started.
    editor->mouseUp (mouseEvent (*editor, at, from, from != at));
}

} // namespace vembrik::test
