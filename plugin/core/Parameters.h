#pragma once

// The parameter tree built from the parameter table, with the text forms that
// hosts show and accept.
#include "engine/EngineParameters.h"
#include "engine/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vembrik
{

// The decimal number at the start of the text after leading white space;
// reading stops at the first character that cannot continue it, 0 without one.
double readLeadingNumber (const juce::String& text) noexcept;

// The nineteen parameters of the table, in host order, each with the text
// form the table names.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The engine's view of the tree: the raw value of every parameter.
EngineParameters engineParametersOf (juce::AudioProcessorValueTreeState& tree);

} // namespace vembrik
