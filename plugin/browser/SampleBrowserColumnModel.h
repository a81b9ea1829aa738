#pragma once

#include "editor/EditorScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vembrik
{

class SampleBrowserController;

// The list model of one browser column (index 0…3) or of the BIN (index -1):
// rows come from the browser's state, selections and double-clicks go back
// to it.
class SampleBrowserColumnModel : public juce::ListBoxModel
{
public:
    static constexpr int binIndex = -1;

    SampleBrowserColumnModel (SampleBrowserController& owner, int columnIndex);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    SampleBrowserController& owner;
    int columnIndex;
};

// One row of a folder column: a highlight when selected, the name shortened
// with an ellipsis, and a chevron on folders.
void paintBrowserColumnRow (juce::Graphics&, int width, int height, bool selected, const juce::String& name,
                            bool isFolder, UiScale scale);

// One row of the BIN; `loaded` marks a file that is in the matrix now.
void paintBinRow (juce::Graphics&, int width, int height, bool selected, const juce::String& name, bool loaded,
                  UiScale scale);

} // namespace vembrik
