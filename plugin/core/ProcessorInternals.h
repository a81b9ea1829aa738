#pragma once

#include "core/PluginProcessor.h"

namespace vembrik
{

// The processor's engine and inbox, for code that drives a processor as an
// offline host and looks inside: the test harness and the render and bench
// tools. The window never uses this; its door is EditorConnection.
struct ProcessorInternals
{
    static TriggerEngine& engine (NewProjectAudioProcessor& p) noexcept    { return p.engine; }
    static EngineInbox& inbox (NewProjectAudioProcessor& p) noexcept       { return p.inbox; }
};

} // namespace vembrik
