#pragma once

#include "EditorTestSupport.h"
#include "SampleFolder.h"
#include "core/EditorConnection.h"
#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vembrik::test
{

// Everything a host hears of its plug-in's parameters, in order.
struct HostLog : juce::AudioProcessorListener
{
    struct Event { enum Kind { begin, change, end } kind; int index; float value; };
    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    { events.push_back ({ Event::change, index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    { events.push_back ({ Event::begin, index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    { events.push_back ({ Event::end, index, 0.0f }); }

    // The changes of one parameter, each required to sit inside a begin/end pair.
    std::vector<float> changesInsideGestures (int index) const;
    int gestureCount (int index) const;
};

int parameterIndex (NewProjectAudioProcessor& p, const char* id);

// A prepared processor with its real window open.
struct EditorFixture
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    NewProjectAudioProcessor processor { &NewProjectAudioProcessorEditor::create };
    std::unique_ptr<NewProjectAudioProcessorEditor> editor;
    HostLog host;
    testing::SampleFolder samples;

    EditorFixture();
    ~EditorFixture();

    EditorConnection& connection()   { return processor.getEditorConnection(); }

    // Loads a tagged set of `columns` velocity columns with `rows[c]` variations
    // each (the same count for every column when one number is given).
    void loadTaggedSet (int columns, std::vector<int> rowsPerColumn);

    // Runs `blocks` blocks of the given input level through the processor
    // (one channel in, two out); returns the largest output magnitude.
    float process (int blocks, float inputLevel = 0.0f);

    void ticks (int n)               { for (int i = 0; i < n; ++i) editor->runRefreshTick(); }

    // Synthetic mouse on the editor's own surface, at window coordinates.
    void press (juce::Point<float> p, int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Point<float> from, juce::Point<float> to);
    void release (juce::Point<float> from, juce::Point<float> at);
    void click (juce::Point<float> p, int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (p, clicks, mods);
        release (p, p);
    }

    float value (const char* id)     { return connection().getPlainValue (id); }
};

} // namespace vembrik::test
