#include "browser/SampleBrowserComponents.h"

#include "editor/ComponentProperties.h"

namespace vembrik
{

SampleBrowserComponents::SampleBrowserComponents()
{
    for (int i = 0; i < 4; ++i)
        columnLists[(size_t) i].setName ("SampleBrowserColumn" + juce::String (i));

    addSelectedButton.setButtonText ("ADD SEL");
    removeButton.setButtonText ("REMOVE");
    loadBinButton.setButtonText ("LOAD BIN");

    // Keyboard focus stays in the lists when a button is clicked.
    for (auto* b : buttons())
    {
        b->getProperties().set (props::browserSmallText, true);
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
    for (auto* b : { &removeButton, &clearButton, &loadBinButton, &cancelButton })
        b->getProperties().set (props::browserBinAction, true);
    loadBinButton.getProperties().set (props::browserPrimaryAction, true);

    previewButton.setClickingTogglesState (true);
    previewButton.setToggleState (true, juce::dontSendNotification);
    pathBar.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

std::vector<juce::Component*> SampleBrowserComponents::all()
{
    std::vector<juce::Component*> c { &titleLabel, &pathBar, &backButton, &upButton, &placesButton, &previewButton };
    for (auto& list : columnLists)
        c.push_back (&list);
    for (auto* b : { &addSelectedButton, &addAllButton, &removeButton, &clearButton, &loadBinButton, &cancelButton })
        c.push_back (b);
    c.push_back (&binLabel);
    c.push_back (&binList);
    return c;
}

std::vector<juce::TextButton*> SampleBrowserComponents::buttons()
{
    return { &backButton, &upButton, &placesButton, &previewButton, &addSelectedButton, &addAllButton,
             &removeButton, &clearButton, &loadBinButton, &cancelButton };
}

void SampleBrowserComponents::applyLayout (const SampleBrowserLayout& l)
{
    titleLabel.setBounds (l.titleLabel);
    backButton.setBounds (l.backButton);
    upButton.setBounds (l.upButton);
    placesButton.setBounds (l.placesButton);
    previewButton.setBounds (l.previewButton);
    addSelectedButton.setBounds (l.addSelectedButton);
    addAllButton.setBounds (l.addAllButton);
    for (size_t i = 0; i < columnLists.size(); ++i)
        columnLists[i].setBounds (l.columns[i]);
    pathBar.setBounds (l.pathBar);
    if (l.hasBin)
    {
        removeButton.setBounds (l.removeButton);
        clearButton.setBounds (l.clearButton);
        loadBinButton.setBounds (l.loadBinButton);
        cancelButton.setBounds (l.cancelButton);
        binLabel.setBounds (l.binLabel);
        binList.setBounds (l.binList);
    }
}

} // namespace vembrik
