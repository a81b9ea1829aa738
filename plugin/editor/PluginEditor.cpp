/*
 * Builds, lays out and tears down the plug-in window. The constructor reports the opening to the
 * connection and takes the limited shared scale preset for the first layout. It then builds the
 * knobs, the header buttons and the hidden overlays, attaches each knob whose parameter exists,
 * and resets polarity. Next it starts the 16 ms refresh timer and sets the size. resized
 * recomputes the layout from the applied preset, pushes the scale into every scaled component,
 * then places them. The destructor reports the closing and detaches every look-and-feel set here,
 * because those members are destroyed before the components that use them.
 */
#include "editor/PluginEditor.h"

#include "core/EditorConnection.h"
#include "engine/ParameterTable.h"
#include "editor/ComponentProperties.h"
#include "editor/EditorPalette.h"

#include "VembrikArtwork.h"

namespace
{
    using namespace vembrik;

    // The knobs in the order of the row, with their captions.
    struct KnobSpec { const char* parameterId; const char* caption; };
    // Entry i belongs to knobs[i] and captions[i], so this order is the on-screen row order and
    // fixes which parameter each knob attaches to.
    constexpr std::array<KnobSpec, knobCount> knobSpecs { {
        { "detail", "THRESHOLD" }, { "sensitivity", "DEPTH" }, { "retrigger", "HOLD" },
        { "leveling", "LEVELING" }, { "mix", "MIX" }, { "output", "OUTPUT" } } };
    // Index of the "leveling" entry above; only that knob gets the click handler that toggles the
    // velocity overlay.
    constexpr size_t levelingKnob = 3;

    void configureLabel (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, palette::captionGrey);
        // Shrinks the default height by 1.5 (15 becomes 10); refreshScaledComponentMetrics later
        // replaces it with the scaled caption font.
        label.setFont (label.getFont().withHeight ((float) roundToEven (label.getFont().getHeight() / 1.5f)));
    }

    std::unique_ptr<juce::Drawable> parseLogo()
    {
        // If the embedded SVG does not parse, an empty pointer is returned, so logoDrawable can be
        // null.
        if (auto svg = juce::XmlDocument::parse (juce::String::fromUTF8 (VembrikArtwork::logo_svg, VembrikArtwork::logo_svgSize)))
            return juce::Drawable::createFromSVG (*svg);
        return {};
    }
}

// The controller is declared last but is initialised here; it only receives references to browser,
// state and connection, which are declared earlier and so already built.
NewProjectAudioProcessorEditor::NewProjectAudioProcessorEditor (juce::AudioProcessor& p, EditorConnection& editorConnection)
    : AudioProcessorEditor (p), connection (editorConnection),
      browserController (*this, browser, state, connection, [this] { closeOverlaysForBrowser(); })
{
    tooltipBubble.setAlwaysOnTop (true);
    tooltipBubble.setOpaque (true);
    tooltipBubble.setBufferedToImage (true);

    // Paired with editorClosed in the destructor.
    connection.editorOpened();

    setOpaque (true);
    appliedScalePreset = UiScale::limitPreset (connection.getSharedUiScalePreset());
    layout = computeEditorLayout (appliedScalePreset);

    backgroundImage = juce::ImageCache::getFromMemory (VembrikArtwork::background_png, VembrikArtwork::background_pngSize);
    logoDrawable = parseLogo();

    buildKnobs();
    buildHeaderButtons();

    // The overlays of later steps: present from the start, hidden until used.
    configureInstanceNameEditor();
    // addChildComponent adds the overlays invisible; they become visible only when opened.
    addChildComponent (instanceNameEditor);
    for (auto* c : browser.all())
        addChildComponent (c);
    for (auto* b : browser.buttons())
        b->setLookAndFeel (&buttonLookAndFeel);
    configureLinkChooserList();
    addChildComponent (linkChooserList);
    addChildComponent (tooltipBubble);

    // A knob whose parameter is missing from the tree keeps a null attachment and drives nothing.
    for (size_t i = 0; i < knobs.size(); ++i)
        if (connection.getParameterTree().getParameter (knobSpecs[i].parameterId) != nullptr)
            knobAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                connection.getParameterTree(), knobSpecs[i].parameterId, knobs[i]);

    // Every opening of the window starts with the samples' polarity normal.
    if (connection.hasParameter (ParameterIds::phaseInvert))
        connection.setPlainValue (ParameterIds::phaseInvert, 0.0f, true);

    refreshInstanceLinkButtonState();
    // Each tick runs timerCallback, the same step runRefreshTick exposes.
    startTimer (16);
    // Set last: the size change triggers resized, which needs every child above to exist.
    setSize (layout.width, layout.height);
}

NewProjectAudioProcessorEditor::~NewProjectAudioProcessorEditor()
{
    connection.editorClosed();

    // An open call-out must not outlive its look-and-feel.
    if (auto* box = getScaleCallout())
    {
        // Detached before dismissing, since the call-out box can outlive this editor while
        // scaleCalloutLookAndFeel cannot.
        box->setLookAndFeel (nullptr);
        box->dismiss();
    }
    // Stops the list using linkChooserModel, a member destroyed before the list.
    linkChooserList.setModel (nullptr);

    // The look-and-feels are members declared after the components.
    for (auto& knob : knobs)
        knob.setLookAndFeel (nullptr);
    for (auto* b : { &samplesButton, &uiScaleButton, &linkButton })
        b->setLookAndFeel (nullptr);
    for (auto* b : browser.buttons())
        b->setLookAndFeel (nullptr);
}

void NewProjectAudioProcessorEditor::buildKnobs()
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i];
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setLookAndFeel (&knobLookAndFeel);
    }
    // The first click on the LEVELING knob shows the overlay, and a second click on it hides the
    // overlay again.
    knobs[levelingKnob].onKnobClick = [this] (AnimatedKnobSlider& knob) { toggleVelocityOverlay (knob); };

    // captions and knobSpecs share indexing, so caption i names knob i.
    for (size_t i = 0; i < captions.size(); ++i)
        configureLabel (captions[i], knobSpecs[i].caption);
    for (auto& caption : captions)
        addAndMakeVisible (caption);
    for (auto& knob : knobs)
        addAndMakeVisible (knob);
}

void NewProjectAudioProcessorEditor::buildHeaderButtons()
{
    addAndMakeVisible (samplesButton);
    samplesButton.setButtonText ("SAMPLES");
    samplesButton.setLookAndFeel (&buttonLookAndFeel);
    samplesButton.getProperties().set (props::buttonCornerSize, 6.0);

    addAndMakeVisible (uiScaleButton);
    uiScaleButton.setButtonText ({});
    uiScaleButton.setComponentID (uiScaleButtonId);
    // A press opens the scale overlay instead of toggling the button.
    uiScaleButton.setClickingTogglesState (false);
    uiScaleButton.setTooltip ("UI Scale");
    uiScaleButton.setLookAndFeel (&buttonLookAndFeel);
    uiScaleButton.onClick = [this] { setUiScaleOverlayOpen(); };

    addAndMakeVisible (linkButton);
    linkButton.setButtonText ("LINK");
    linkButton.setLookAndFeel (&buttonLookAndFeel);
    linkButton.getProperties().set (props::buttonCornerSize, 6.0);
    linkButton.onClick = [this] { toggleLinkChooser(); };
    samplesButton.onClick = [this] { browserController.toggle(); };
}

void NewProjectAudioProcessorEditor::toggleVelocityOverlay (AnimatedKnobSlider& knob)
{
    // Clicking the knob that owns the overlay clears it; any other knob takes it over.
    velocityOverlayKnob = velocityOverlayKnob == &knob ? nullptr : &knob;
}

void NewProjectAudioProcessorEditor::setInfoPanelOpen (bool open)
{
    state.infoPanelOpen = open;
    // Only the panel band is repainted, since that is where the info panel shows.
    repaint (layout.panelArea);
}

void NewProjectAudioProcessorEditor::refreshScaledComponentMetrics()
{
    const auto s = (double) scale();
    for (auto& knob : knobs)
        knob.getProperties().set (props::uiScale, s);
    for (auto* b : { &samplesButton, &linkButton, &uiScaleButton })
        b->getProperties().set (props::uiScale, s);
    browserController.setScale (layout.scale);
    browser.pathBar.getProperties().set (props::uiScale, s);
    for (auto* b : browser.buttons())
        b->getProperties().set (props::uiScale, s);

    // Caption height is 10 times the scale clamped to 1…2: scale 0.8 gives 10, 1.5 gives 15, and 3
    // gives 20.
    const auto captionFont = juce::Font (juce::jlimit (1.0f, 2.0f, scale()) * 10.0f, juce::Font::plain);
    // Only a caption whose font changed is set and repainted, so a resize at the same scale
    // repaints none.
    for (auto& caption : captions)
        if (caption.getFont() != captionFont)
        {
            caption.setFont (captionFont);
            caption.repaint();
        }
    browser.titleLabel.setFont (juce::Font (11.0f * scale(), juce::Font::bold));
    browser.binLabel.setFont (juce::Font (10.0f * scale(), juce::Font::bold));

    instanceNameEditor.applyFontToAllText (juce::Font (13.0f * scale(), juce::Font::bold));

    // Never below one pixel, even at the smallest scale.
    const auto listRow = std::max (1, layout.scale.px (19));
    for (auto& list : browser.columnLists)
        list.setRowHeight (listRow);
    browser.binList.setRowHeight (listRow);
    linkChooserList.setRowHeight (std::max (1, layout.scale.px (20)));

    tooltipBubble.bubbleScale = scale();
    scaleCalloutLookAndFeel.scaleFactor = scale();
}

void NewProjectAudioProcessorEditor::resized()
{
    // Rebuilt from the applied preset, so every bound below comes from the current preset.
    layout = computeEditorLayout (appliedScalePreset);
    // Runs before any bounds are set, so components are placed with their fonts and scale already
    // updated.
    refreshScaledComponentMetrics();

    samplesButton.setBounds (layout.samplesButton);
    linkButton.setBounds (layout.linkButton);
    // Brought to front without taking focus, so it stays above the sibling components.
    linkButton.toFront (false);

    // A new scope width empties the history and bumps its sizing count, which makes the cached
    // envelope image redraw.
    state.scope.ensureColumns (layout.scopeArea.getWidth());

    // The browser area must be stored before the controller lays out the browser inside it.
    state.browserArea = layout.panelArea;
    browserController.updateSampleBrowserBounds();

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].setBounds (layout.knobs[i]);
        captions[i].setBounds (layout.captions[i]);
    }

    uiScaleButton.setBounds (layout.uiScaleButton);
    instanceNameEditor.setBounds (layout.nameEditor);
    updateInstanceLinkOverlayBounds();
}

juce::Rectangle<int> NewProjectAudioProcessorEditor::grownForGlow (juce::Rectangle<int> r) const
{
    // The rectangle grows by 4, 6 or 8 pixels per side, picked by the current preset.
    return r.expanded (layout.scale.perPreset (4, 6, 8));
}
