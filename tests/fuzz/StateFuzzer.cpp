// Any bytes handed to setStateInformation are either restored or ignored,
// never a crash, and the instance keeps working.
#include "FuzzSupport.h"
#include "core/PluginProcessor.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = keptForTheProcess<NewProjectAudioProcessor>();
    // The processor lives for the whole process, so it is prepared once, on the first input, by
    // initialising this static.
    static bool prepared = [&] { processor.prepareToPlay (48000.0, 64); return true; }();
    juce::ignoreUnused (prepared);

    // Lengths above the int range are clamped to it.
    processor.setStateInformation (data, (int) std::min<size_t> (size, (size_t) std::numeric_limits<int>::max()));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Whatever was restored, or ignored, the saved state must still be more than 8 bytes.
    if (saved.getSize() <= 8)
        __builtin_trap();

    juce::AudioBuffer<float> block (2, 64);
    // A repeating ramp on the left channel, so the block carries non-zero audio through the
    // restored state.
    for (int i = 0; i < 64; ++i)
        block.setSample (0, i, (i % 7) * 0.1f);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (block.getSample (ch, i)))
                __builtin_trap();
    return 0;
}
