#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NewProjectAudioProcessorEditor;

namespace vembrik
{

// The link chooser's rows: "NONE", then every other live instance by name,
// each with a tick box.
class InstanceLinkListModel : public juce::ListBoxModel
{
public:
    explicit InstanceLinkListModel (NewProjectAudioProcessorEditor& owner) : editor (owner) {}

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    NewProjectAudioProcessorEditor& editor;
};

} // namespace vembrik
