#pragma once

#include "browser/SampleBrowserComponents.h"
#include "browser/SampleBrowserController.h"
#include "editor/AnimatedKnobSlider.h"
#include "editor/ControlButtonLookAndFeel.h"
#include "editor/InstanceLinkListModel.h"
#include "link/SharedInstanceLinkBus.h"
#include "editor/EditorLayout.h"
#include "editor/EditorState.h"
#include "editor/KnobLookAndFeel.h"
#include "editor/MatrixPainter.h"
#include "editor/TooltipBubble.h"
#include "editor/TooltipText.h"
#include "editor/UiScaleCalloutLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

namespace vembrik { class EditorConnection; }

// The plug-in window: one custom-painted component in three bands (header,
// black panel with matrix and scope, knob row). Layout comes from
// computeEditorLayout, painting from the painter functions, and everything it
// knows of the processor comes through its EditorConnection.
class NewProjectAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::FileDragAndDropTarget,
                                       private juce::Timer
{
public:
    NewProjectAudioProcessorEditor (juce::AudioProcessor& processorToShow, vembrik::EditorConnection& connection);
    ~NewProjectAudioProcessorEditor() override;

    // The factory a processor is handed by whoever wants it to have this window.
    static juce::AudioProcessorEditor* create (juce::AudioProcessor& processorToShow, vembrik::EditorConnection& connection)
    {
        return new NewProjectAudioProcessorEditor (processorToShow, connection);
    }

    void paint (juce::Graphics&) override;
    void resized() override;

    // Files dragged onto the window: staged in the BIN over the open
    // browser, added to the loaded set over the matrix.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // One refresh tick, as the 16 ms timer runs it (tools and tests call it
    // to step the window without waiting).
    void runRefreshTick()                                  { timerCallback(); }

    const vembrik::EditorLayout& getLayout() const noexcept { return layout; }
    const vembrik::EditorState& getEditorState() const noexcept { return state; }
    int getAppliedScalePreset() const noexcept             { return appliedScalePreset; }

    // The window's parts, for tests and the snapshot tool.
    vembrik::AnimatedKnobSlider& getKnob (int index)       { return knobs[(size_t) index]; }
    juce::Label& getCaption (int index)                    { return captions[(size_t) index]; }
    juce::TextButton& getSamplesButton() noexcept          { return samplesButton; }
    juce::TextButton& getLinkButton() noexcept             { return linkButton; }
    juce::TextButton& getUiScaleButton() noexcept          { return uiScaleButton; }
    bool isVelocityOverlayShown() const noexcept           { return velocityOverlayKnob != nullptr; }

    void setInfoPanelOpen (bool open);

    // Where the refresh tick believes the pointer is and which keys are held:
    // the desktop's, unless a tool or a test places a pointer of its own.
    struct SimulatedPointer { juce::Point<int> position; juce::ModifierKeys modifiers; };
    void setSimulatedPointer (std::optional<SimulatedPointer> pointer)  { simulatedPointer = pointer; }

    // Instance linking (the LINK button, its chooser and the NAME cell).
    void refreshInstanceLinkButtonState();
    void updateInstanceLinkOverlayBounds();
    bool forceInstanceLinkModeOff();
    void toggleLinkChooser();
    void closeLinkChooser();
    void linkChooserRowClicked (int row);
    void beginInstanceNameEdit();
    void commitInstanceNameEdit();
    void cancelInstanceNameEdit();
    const std::vector<vembrik::InstanceLinkEndpoint>& getLinkCandidates() const noexcept { return linkCandidates; }
    const std::vector<uint64_t>& getLinkSelection() const noexcept                      { return linkSelection; }
    juce::ListBox& getLinkChooserList() noexcept                                         { return linkChooserList; }
    juce::TextEditor& getInstanceNameEditor() noexcept                                   { return instanceNameEditor; }

    // Tooltips: what the pointer rests on, and the bubble.
    bool getTooltipForPoint (juce::Point<int> p, vembrik::TooltipTarget& target) const;
    const vembrik::TooltipBubble& getTooltipBubble() const noexcept   { return tooltipBubble; }

    // The interface-scale popup.
    void setUiScaleOverlayOpen();
    void chooseUiScalePreset (int row);
    void dismissScalePopup();
    bool isScalePopupOpen() const noexcept                           { return scalePopupOpen; }
    juce::CallOutBox* getScaleCallout() const noexcept;

    // The sample browser overlay.
    void closeSampleBrowser();
    void emptyBin();
    vembrik::SampleBrowserController& getSampleBrowser() noexcept       { return browserController; }
    vembrik::SampleBrowserComponents& getSampleBrowserComponents() noexcept { return browser; }

    // Paints without the background artwork, as a build without it would.
    void setBackgroundImage (const juce::Image& image)    { backgroundImage = image; scaledBackground = {}; repaint(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The matrix and the indicator cells under the mouse.
    bool previewMatrixCellAt (juce::Point<float> p, bool force);
    void updateMatrixRangeHandleDrag (float x);
    void ensureMatrixRangeVisibleColumns (int visibleColumns);
    void cycleChoiceParameter (const char* parameterId);

private:
    void timerCallback() override;

    void refreshScaledComponentMetrics();
    juce::Rectangle<int> scaledRect (juce::Rectangle<int> r) const  { return layout.scale.scaledRect (r); }
    float scale() const noexcept                                     { return layout.scale.factor(); }

    // Refresh steps
    bool followSharedScalePreset();
    juce::Point<int> pointerPosition() const;
    juce::ModifierKeys modifiersNow() const;
    void tickMeters();
    void followPointer();
    vembrik::MatrixPanelValues gatherMatrixPanelValues();
    void drainAnalysisFeed();
    void tickMatrixState();
    void copyTransientPreview();
    void tickAnimations();

    void openScaleCallout();
    void scaleCalloutClosed();
    bool isTooltipSuppressed (juce::Point<int> pointer) const;
    void tickTooltip (juce::Point<int> pointer);

    void pressIndicatorCell (vembrik::IndicatorCell cell, const juce::MouseEvent& e);
    void pressCurvePanel (const juce::MouseEvent& e);
    void clearAllSamples();
    void closeOverlaysForBrowser();
    void setDropHighlights (bool overBrowser, bool overMatrix);
    void configureInstanceNameEditor();
    void configureLinkChooserList();

    void buildKnobs();
    void buildHeaderButtons();
    void toggleVelocityOverlay (vembrik::AnimatedKnobSlider& knob);
    juce::Rectangle<int> grownForGlow (juce::Rectangle<int> r) const;

    vembrik::EditorConnection& connection;

    // Child components, in the order they are built (destroyed in reverse).
    std::array<vembrik::AnimatedKnobSlider, vembrik::knobCount> knobs;
    std::array<juce::Label, vembrik::knobCount> captions;
    juce::TextButton samplesButton { "Load Sample" };
    juce::TextButton uiScaleButton;
    juce::TextButton linkButton;
    juce::TextEditor instanceNameEditor;
    vembrik::SampleBrowserComponents browser;
    juce::ListBox linkChooserList { "InstanceLinkList" };
    vembrik::TooltipBubble tooltipBubble;

    vembrik::InstanceLinkListModel linkChooserModel { *this };

    // Look-and-feels outlive none of the components: detached in the destructor.
    vembrik::KnobLookAndFeel knobLookAndFeel;
    vembrik::ControlButtonLookAndFeel buttonLookAndFeel;
    vembrik::UiScaleCalloutLookAndFeel scaleCalloutLookAndFeel;

    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, vembrik::knobCount> knobAttachments;

    std::unique_ptr<juce::Drawable> logoDrawable;
    juce::Image backgroundImage, scaledBackground;

    int appliedScalePreset = 0;
    vembrik::EditorLayout layout;
    vembrik::EditorState state;
    vembrik::AnimatedKnobSlider* velocityOverlayKnob = nullptr;

    // Scratch for one tick's records from the analysis feed.
    std::array<vembrik::ScopeColumn, 512> feedRecords {};
    std::pair<int, int> cachedMappingShape { 0, 0 };
    float cachedCurveValue = 0.0f;
    bool cellHitThisTick = false;

    // What a press started and its release ends.
    struct MatrixInteraction
    {
        int filterDragKind = 0;             // 0 none, 1 high-pass, 2 low-pass
        float filterDragStartValue = 0.0f;  // normalised, at the press
        float dragStartX = 0.0f, dragStartY = 0.0f;
        bool curveDragActive = false;
        float curveDragStartValue = 0.0f;
        bool rangeDragStart = false, rangeDragEnd = false;
        std::pair<int, int> lastPreviewedCell { -1, -1 };
    };
    MatrixInteraction interaction;

    std::vector<vembrik::InstanceLinkEndpoint> linkCandidates;
    std::vector<uint64_t> linkSelection;
    juce::String linkButtonText;
    bool rangeHandleHovered = false;
    bool scalePopupOpen = false;
    std::optional<SimulatedPointer> simulatedPointer;
    juce::Component::SafePointer<juce::Component> scaleCallout;

    juce::Point<int> tooltipPointer;
    bool tooltipSuppressed = false;
    vembrik::TooltipTarget currentTooltip;
    float tooltipHoverTime = 0.0f;
    juce::String shownTooltipText;
    juce::Rectangle<int> shownTooltipBounds;

    // Works the browser's components and the state above; built last so it
    // goes first, before the lists that point at its models.
    vembrik::SampleBrowserController browserController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProjectAudioProcessorEditor)
};
