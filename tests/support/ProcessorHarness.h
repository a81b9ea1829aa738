#pragma once

#include "core/ProcessorInternals.h"

namespace vembrik::testing
{

// The engine and the inbox of a whole processor, for tests that drive it as a
// host does and then look at what the audio thread did or will consume.
inline TriggerEngine& engineOf (NewProjectAudioProcessor& p) noexcept    { return ProcessorInternals::engine (p); }
inline EngineInbox& inboxOf (NewProjectAudioProcessor& p) noexcept       { return ProcessorInternals::inbox (p); }

} // namespace vembrik::testing
