/*
 * Builds and styles the sample browser's widgets: four folder-column lists and the BIN list, their
 * labels, the path bar and ten buttons. The constructor sets colours, selection modes, focus
 * behaviour and tags buttons with properties; all and buttons hand the widgets out as pointer
 * lists, and applyLayout moves them to the rectangles a computed layout gives.
 */
#include "browser/SampleBrowserComponents.h"

#include "editor/ComponentProperties.h"
#include "editor/EditorPalette.h"

namespace vembrik
{

namespace
{
    // A list and both scroll bars of its viewport in one colour scheme.
    void colourList (juce::ListBox& list, juce::Colour background, juce::Colour outline, juce::Colour text,
                     juce::Colour thumb, juce::Colour barBackground, juce::Colour track)
    {
        list.setColour (juce::ListBox::backgroundColourId, background);
        list.setColour (juce::ListBox::outlineColourId, outline);
        list.setColour (juce::ListBox::textColourId, text);
        // The scroll bar colours go on the list and directly on both of its viewport's bars; a
        // list with no viewport gets them on itself only.
        std::vector<juce::Component*> targets { &list };
        if (auto* viewport = list.getViewport())
        {
            targets.push_back (&viewport->getVerticalScrollBar());
            targets.push_back (&viewport->getHorizontalScrollBar());
        }
        for (auto* c : targets)
        {
            c->setColour (juce::ScrollBar::thumbColourId, thumb);
            c->setColour (juce::ScrollBar::backgroundColourId, barBackground);
            c->setColour (juce::ScrollBar::trackColourId, track);
        }
    }
}

SampleBrowserComponents::SampleBrowserComponents()
{
    for (int i = 0; i < 4; ++i)
    {
        auto& list = columnLists[(size_t) i];
        // Each column is named by its index, 0 to 3, and allows several rows selected at once.
        list.setName ("SampleBrowserColumn" + juce::String (i));
        list.setMultipleSelectionEnabled (true);
        colourList (list, palette::browserListBackground, palette::browserListOutline, palette::cream,
                    palette::browserScrollThumb, palette::browserListBackground, palette::browserScrollTrack);
    }
    binList.setMultipleSelectionEnabled (true);
    // The BIN list takes its own scheme of cell colours with copper text.
    colourList (binList, palette::cellBlack, palette::cellOutline, palette::copper,
                palette::darkRed, palette::cellBlack, palette::cellOutline);

    titleLabel.setColour (juce::Label::textColourId, palette::cream);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    binLabel.setColour (juce::Label::textColourId, palette::copper);
    binLabel.setJustificationType (juce::Justification::centredLeft);

    addSelectedButton.setButtonText ("ADD SEL");
    removeButton.setButtonText ("REMOVE");
    loadBinButton.setButtonText ("LOAD BIN");

    // Keyboard focus stays in the lists when a button is clicked.
    for (auto* b : buttons())
    {
        // Every button from buttons() is also marked for small text.
        b->getProperties().set (props::browserSmallText, true);
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }
    // Only the four buttons beside the BIN carry the BIN-action mark, and LOAD BIN alone the
    // primary one.
    for (auto* b : { &removeButton, &clearButton, &loadBinButton, &cancelButton })
        b->getProperties().set (props::browserBinAction, true);
    loadBinButton.getProperties().set (props::browserPrimaryAction, true);

    // The preview button toggles on each click and starts switched on without notifying listeners.
    previewButton.setClickingTogglesState (true);
    previewButton.setToggleState (true, juce::dontSendNotification);
    pathBar.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

std::vector<juce::Component*> SampleBrowserComponents::all()
{
    // Lists every widget once: title, path bar and navigation buttons, then the four columns, the
    // action buttons, and the BIN's label and list.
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
    // The ten buttons, the same set the constructor configures.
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
    // Without a BIN the four BIN buttons, its label and list are not moved and keep whatever
    // bounds they had.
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
