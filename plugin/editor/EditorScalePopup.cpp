#include "editor/PluginEditor.h"

#include "core/EditorConnection.h"
#include "editor/UiScaleCalloutContent.h"

// The interface-scale popup that the grip in the corner opens: three presets,
// the current one marked. Choosing one resizes this window at once and every
// other open window at its next tick.

using namespace vembrik;

void NewProjectAudioProcessorEditor::setUiScaleOverlayOpen()
{
    if (scalePopupOpen)
    {
        dismissScalePopup();
        return;
    }

#if JUCE_MAC
    // A native floating panel goes here on macOS, with the call-out as the
    // fallback; this build has none.
#endif
    openScaleCallout();
}

void NewProjectAudioProcessorEditor::openScaleCallout()
{
    const auto s = scale();
    auto content = std::make_unique<UiScaleCalloutContent> (appliedScalePreset, s);
    juce::Component::SafePointer<NewProjectAudioProcessorEditor> self (this);
    content->onSelect = [self] (int row) { if (self != nullptr) self->chooseUiScalePreset (row); };
    content->onClosed = [self] { if (self != nullptr) self->scaleCalloutClosed(); };

    const auto m = roundToEven (4.0f * s);
    const auto corner = localPointToGlobal (uiScaleButton.getBounds().getBottomRight());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), { corner.x + m, corner.y + m, 1, 1 }, nullptr);
    box.setLookAndFeel (&scaleCalloutLookAndFeel);
    box.setArrowSize (0.0f);
    box.setDismissalMouseClicksAreAlwaysConsumed (true);

    scaleCallout = &box;
    scalePopupOpen = true;
    repaint (uiScaleButton.getBounds().expanded (m));
}

void NewProjectAudioProcessorEditor::chooseUiScalePreset (int row)
{
    const auto preset = row == 0 ? 0 : (row == 1 ? 1 : 2);
    appliedScalePreset = preset;
    connection.setUiScalePresetIndex (preset);
    const auto next = UiScale::forPreset (preset);
    setBounds (getX(), getY(), next.windowWidth(), next.windowHeight());

    auto* box = getScaleCallout();
    dismissScalePopup();
    if (box != nullptr)
        box->dismiss();
}

void NewProjectAudioProcessorEditor::dismissScalePopup()
{
    if (! scalePopupOpen && scaleCallout == nullptr)
        return;
    scaleCallout = nullptr;
    scalePopupOpen = false;
    repaint (uiScaleButton.getBounds().expanded (roundToEven (4.0f * scale())));
}

void NewProjectAudioProcessorEditor::scaleCalloutClosed()
{
    dismissScalePopup();
}

juce::CallOutBox* NewProjectAudioProcessorEditor::getScaleCallout() const noexcept
{
    return dynamic_cast<juce::CallOutBox*> (scaleCallout.getComponent());
}
