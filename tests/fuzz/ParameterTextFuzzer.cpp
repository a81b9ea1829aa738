// Any text typed into a parameter's field gives a value inside its range.
#include "FuzzSupport.h"
#include "core/PluginProcessor.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = keptForTheProcess<NewProjectAudioProcessor>();
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) std::min<size_t> (size, 4096));

    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValueForText (text);
        if (! (normalised >= 0.0f && normalised <= 1.0f))
            __builtin_trap();
        if (parameter->getText (normalised, 64).isEmpty())
            __builtin_trap();
    }
    return 0;
}
