// Any text typed into a parameter's field gives a value inside its range.
#include "FuzzSupport.h"
#include "core/PluginProcessor.h"

#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = keptForTheProcess<NewProjectAudioProcessor>();

    // Hosts hand over text as well-formed strings (the framework converts
    // theirs); bytes that are not UTF-8 never become a string to parse.
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto length = (int) std::min<size_t> (size, 4096);
    if (std::find (bytes, bytes + length, '\0') != bytes + length || ! juce::CharPointer_UTF8::isValidString (bytes, length))
        return 0;
    const auto text = juce::String::fromUTF8 (bytes, length);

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
