#pragma once

#include "editor/EditorLayout.h"
#include "editor/MeterBallistics.h"
#include "editor/ScopeEnvelope.h"
#include "editor/ScopeHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace vembrik
{

// Amplitude to the scope's display: linear from −46 dB (0) to −8.5 dB (1).
float scopeDisplayValue (float amplitude) noexcept;

// Where the threshold lines sit for a `detail` value, on the same 0…1 scale.
float thresholdDisplayValue (float detail) noexcept;

// The scrolling scope: envelope (through the pixels `envelope` keeps),
// threshold lines, velocity overlay, trigger marks and the edge fades.
void drawScope (juce::Graphics&, juce::Rectangle<int> area, UiScale, const ScopeHistory&,
                ScopeEnvelopeImage& envelope, float detail, float velocityOverlayAmount);

// The input and output meter bars with their peak markers.
void drawGainMeters (juce::Graphics&, juce::Rectangle<int> area, UiScale, const std::array<MeterState, 2>&);

// The information panel that a click on the logo opens, faded by `amount`.
void drawInfoPanel (juce::Graphics&, const EditorLayout&, float amount, const juce::Drawable* logo);

// The backdrop behind the open sample browser and its BIN frame.
void drawBrowserBackdrop (juce::Graphics&, UiScale, juce::Rectangle<int> browser, juce::Rectangle<int> binFrame,
                          float amount, bool browserOpen, bool filesDraggedOver);

// The backdrop behind the link chooser's list (no fade).
void drawLinkChooserBackdrop (juce::Graphics&, UiScale, juce::Rectangle<int> chooser);

} // namespace vembrik
