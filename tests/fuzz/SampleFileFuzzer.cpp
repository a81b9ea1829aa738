// Mutated WAV, AIFF, FLAC and MP3 files through the loader: each is loaded
// or skipped, and whatever loads holds finite samples.
#include "FuzzSupport.h"
#include "samples/LayerLoader.h"

#include <cmath>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& environment = FuzzEnvironment::get();
    if (size < 1)
        return 0;

    // The first byte picks the extension, the rest is the file; 0xff makes
    // it a pipe named .wav instead, which must be skipped, not waited on.
    static const char* const extensions[] = { ".wav", ".aif", ".flac", ".mp3" };
    const auto file = environment.scratch.getChildFile (juce::String ("input") + extensions[data[0] == 0xff ? 0 : data[0] % 4]);
    if (data[0] == 0xff)
    {
        file.deleteFile();
        mkfifo (file.getFullPathName().toRawUTF8(), 0600);
    }
    else
        file.replaceWithData (data + 1, size - 1);

    if (auto result = vembrik::buildLayerSet ({ file }, 48000.0))
    {
        for (const auto& bin : result->set->bins)
            for (const auto& layer : bin.layers)
                for (int ch = 0; ch < layer.buffer.getNumChannels(); ++ch)
                {
                    const auto* x = layer.buffer.getReadPointer (ch);
                    for (int i = 0; i < layer.buffer.getNumSamples(); ++i)
                        if (! std::isfinite (x[i]))
                            __builtin_trap();
                }
        for (auto point : result->transientPreview)
            if (! (point >= -1.0f && point <= 1.0f))
                __builtin_trap();
    }
    file.deleteFile();
    return 0;
}
