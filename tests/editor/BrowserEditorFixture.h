#pragma once

#include "BrowserTestTree.h"
#include "EditorTestSupport.h"
#include "ProcessorHarness.h"
#include "RecordingConnection.h"
#include "core/PluginProcessor.h"
#include "editor/ComponentProperties.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

namespace vembrik::test
{

// A processor with its real window at 100 %, and a tree of sample files.
// Buttons are clicked as the framework clicks them, list rows get mouse
// events at their place, and the window's timer runs only when a test ticks it.
struct BrowserEditorFixture : public ::testing::Test
{
    testing::BrowserTestTree tree;
    NewProjectAudioProcessor processor { &NewProjectAudioProcessorEditor::create };
    RecordingConnection connection { processor.getEditorConnection() };
    std::unique_ptr<NewProjectAudioProcessorEditor> editor;

    BrowserEditorFixture()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    void SetUp() override
    {
        editor = std::make_unique<NewProjectAudioProcessorEditor> (processor, connection);
    }

    void TearDown() override
    {
        editor.reset();
    }

    SampleBrowserController& browser()        { return editor->getSampleBrowser(); }
    SampleBrowserComponents& ui()             { return editor->getSampleBrowserComponents(); }
    const EditorState& state()                { return editor->getEditorState(); }
    const SampleBrowserNavigation& nav()      { return browser().getNavigation(); }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            editor->runRefreshTick();
    }

    // A click as the framework delivers one (a toggle changes its state,
    // then the action runs). triggerClick() posts this very message; it is
    // handled here at once, so the window's timer cannot tick in between.
    void press (juce::Button& button)
    {
        constexpr int buttonClickMessage = 0x2f3f4f99;      // juce::Button's own id for it
        static_cast<juce::Component&> (button).handleCommandMessage (buttonClickMessage);
    }

    juce::Component& rowComponent (juce::ListBox& list, int row)
    {
        const auto centre = list.getRowPosition (row, true).getCentre();
        auto* c = list.getComponentAt (centre);
        if (c == nullptr || c == &list)
            throw std::runtime_error ("row " + std::to_string (row) + " is not on screen");
        return *c;
    }

    void clickRow (juce::ListBox& list, int row)
    {
        auto& c = rowComponent (list, row);
        const auto p = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (mouseEvent (c, p, p, false));
        c.mouseUp (mouseEvent (c, p, p, false));
    }

    void doubleClickRow (juce::ListBox& list, int row)
    {
        auto& c = rowComponent (list, row);
        const auto p = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (mouseEvent (c, p, p, false));
        c.mouseUp (mouseEvent (c, p, p, false));
        c.mouseDown (mouseEvent (c, p, p, false, 2));
        c.mouseDoubleClick (mouseEvent (c, p, p, false, 2));
        c.mouseUp (mouseEvent (c, p, p, false, 2));
    }

    int rowNamed (int column, const juce::String& name)
    {
        for (int row = 0; row < nav().rowCount (column); ++row)
            if (nav().entryAt (column, row)->name == name)
                return row;
        throw std::runtime_error ("no row " + name.toStdString());
    }

    juce::StringArray binNames()
    {
        juce::StringArray names;
        for (const auto& f : browser().getBin().getFiles())
            names.add (f.getFileName());
        return names;
    }

    juce::StringArray loadedNames()
    {
        juce::StringArray names;
        for (const auto& path : processor.selectedSampleFiles)
            names.add (juce::File (path).getFileName());
        return names;
    }

    bool available (juce::Button& b)
    {
        return (bool) b.getProperties().getWithDefault (props::browserActionAvailable, true);
    }

    // The files the window asked to preview since the last call, in order.
    std::vector<juce::String> takePreviews()
    {
        std::vector<juce::String> names;
        for (const auto& f : connection.previews)
            names.push_back (f.getFileName());
        connection.previews.clear();
        return names;
    }

    // Whether the processor holds a preview for its audio thread, consumed.
    bool takeProcessorPreviewRequest()
    {
        return testing::inboxOf (processor).previewPending.exchange (false);
    }

    juce::File load (std::initializer_list<juce::File> files)
    {
        EXPECT_TRUE (processor.loadSampleLayers (juce::Array<juce::File> (files)));
        return juce::File (processor.lastDirectory);
    }
};

} // namespace vembrik::test
