#include "editor/PluginEditor.h"

#include "core/EditorConnection.h"
#include "engine/ParameterTable.h"
#include "editor/MainPanelPainter.h"
#include "editor/MatrixPainter.h"

// One pass over the whole window in a fixed order; the child components draw
// themselves on top.
void NewProjectAudioProcessorEditor::paint (juce::Graphics& g)
{
    using namespace vembrik;

    // The main panel fades out while an overlay fades in.
    const auto overlay = std::max (juce::jlimit (0.0f, 1.0f, state.infoPanelAmount),
                                   juce::jlimit (0.0f, 1.0f, state.browserAmount));
    const auto mainOpacity = 1.0f - overlay;
    const auto fading = mainOpacity < 0.999f;

    {
        // Unless the panel fades, the scope covers its area with opaque
        // pixels: nothing is drawn under it first.
        juce::Graphics::ScopedSaveState saved (g);
        if (! fading)
            g.excludeClipRegion (layout.scopeArea);

        if (backgroundImage.isValid())
        {
            // Stretched to the window with high-quality resampling once per size,
            // then copied: rescaling 2800 x 1600 pixels was most of a paint.
            if (scaledBackground.getBounds() != getLocalBounds())
                scaledBackground = backgroundImage.rescaled (getWidth(), getHeight(), juce::Graphics::highResamplingQuality);
            if (scaledBackground.hasAlphaChannel())
                g.fillAll (juce::Colours::black);
            g.drawImageAt (scaledBackground, 0, 0);
        }
        else
        {
            g.fillAll (juce::Colours::black);
        }
    }

    if (logoDrawable != nullptr)
        logoDrawable->drawWithin (g, layout.logoArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);

    if (mainOpacity > 0.001f)
    {
        // A fading panel is drawn through a layer the size of the panel;
        // at full opacity it is drawn directly, which looks the same.
        juce::Graphics::ScopedSaveState saved (g);
        if (fading)
        {
            g.reduceClipRegion (layout.panelArea.getUnion (layout.meterArea));
            g.beginTransparencyLayer (mainOpacity);
        }

        const auto values = gatherMatrixPanelValues();
        drawSampleMatrix (g, layout, state, values);
        drawVelocityCurvePanel (g, layout.velocityCurveArea, layout.scale, values.velocityCurve);
        drawStatusIndicators (g, layout, state, values);
        state.scope.ensureColumns (layout.scopeArea.getWidth());
        drawScope (g, layout.scopeArea, layout.scale, state.scope, state.scopeEnvelope,
                   connection.getPlainValue (ParameterIds::detail), state.velocityOverlayAmount);
        drawGainMeters (g, layout.meterArea, layout.scale, state.meters);

        if (fading)
            g.endTransparencyLayer();
    }

    if (state.infoPanelAmount > 0.001f && ! layout.panelArea.isEmpty())
        drawInfoPanel (g, layout, state.infoPanelAmount, logoDrawable.get());

    if (state.browserAmount > 0.001f && ! state.browserArea.isEmpty())
        drawBrowserBackdrop (g, layout.scale, state.browserArea, state.binFrameArea, state.browserAmount,
                             state.browserOpen, state.browserDragOver);

    if (state.linkChooserOpen && ! state.linkChooserArea.isEmpty())
        drawLinkChooserBackdrop (g, layout.scale, state.linkChooserArea);
}

vembrik::MatrixPanelValues NewProjectAudioProcessorEditor::gatherMatrixPanelValues()
{
    using namespace vembrik;

    MatrixPanelValues v;
    v.velocityColumns = connection.getSampleMappingShape().first;
    if (v.velocityColumns > 0)
        ensureMatrixRangeVisibleColumns (std::min (v.velocityColumns, matrixColumns));
    for (int j = 0; j < std::min (v.velocityColumns, matrixColumns); ++j)
        v.displayVariations[(size_t) j] = connection.getSampleVariationCount (displayColumnToBin (j, v.velocityColumns));

    v.velocityCurve = juce::jlimit (-1.0f, 1.0f, connection.getPlainValue (ParameterIds::velocityCurve));
    v.rrMode = roundToEven (connection.getPlainValue (ParameterIds::rrMode));
    v.rrReset = roundToEven (connection.getPlainValue (ParameterIds::rrReset));
    v.phaseInvert = connection.getPlainValue (ParameterIds::phaseInvert) > 0.5f;
    const auto linkMode = connection.hasParameter (ParameterIds::instanceLinkMode)
                              ? roundToEven (connection.getPlainValue (ParameterIds::instanceLinkMode)) : 0;
    v.linkOn = linkMode == 0 && ! linkSelection.empty();
    v.highPassHz = connection.getPlainValue (ParameterIds::inputHPF);
    v.lowPassHz = connection.getPlainValue (ParameterIds::inputLPF);
    v.highPassNormalised = connection.getNormalisedValue (ParameterIds::inputHPF);
    v.lowPassNormalised = connection.getNormalisedValue (ParameterIds::inputLPF);
    v.instanceName = connection.getInstanceLinkName();
    return v;
}
