// Cost of processing: one instance at several rates and block sizes, with
// silence, a dense hit track with every voice sounding, and filter automation.
// Silence and the hit track with no samples loaded measure the detector alone
// (the dry delay and the mix included): no voice ever sounds.
#include "DrumTrack.h"
#include "core/PluginProcessor.h"
#include "core/ProcessorInternals.h"

#include <benchmark/benchmark.h>

namespace
{
    using namespace vembrik;

    // Silence and detectorHits publish no layers, so no voice sounds; dense adds long layers and
    // denseAutomated also moves the input filters every block.
    enum class Material { silence, detectorHits, dense, denseAutomated };

    // Four-second layers: at eight hits a second all 32 voices keep sounding.
    std::shared_ptr<LayerSet> longLayerSet (double rate)
    {
        // Five columns, each one velocity bin of four stereo layers at level 1; each column's sine
        // pitch rises with c and decays over the four seconds.
        auto set = std::make_shared<LayerSet>();
        const auto length = (int) (4.0 * rate);
        for (int c = 0; c < 5; ++c)
        {
            LayerSet::VelocityBin bin;
            for (int r = 0; r < 4; ++r)
            {
                SampleLayer layer;
                layer.buffer.setSize (2, length);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < length; ++i)
                        layer.buffer.setSample (ch, i, 0.5f * std::sin ((float) i * 0.01f * (float) (c + 1)) * std::exp (-(float) i / (float) length));
                bin.layers.push_back (std::move (layer));
                bin.layerLevels.push_back (1.0f);
            }
            set->bins.push_back (std::move (bin));
            set->columnLevels.push_back (1.0f);
            set->columnPeaks.push_back (1.0f);
        }
        set->maxVariations = 4;
        return set;
    }

    juce::AudioBuffer<float> denseTrack (double rate, double seconds)
    {
        drums::TrackSpec spec;
        spec.sampleRate = rate;
        spec.length = (int64_t) (seconds * rate);
        spec.noiseLevel = 0.002f;
        // Eight hits a second starting at 0.01 s, 0.125 s apart, with the four listed velocities:
        // eight seconds gives 64 hits.
        spec.hits = drums::evenlySpacedHits (rate, 0.01, 0.125, (int) (seconds * 8.0), { 0.9f, 0.5f, 0.7f, 0.3f }, drums::Drum::snare);
        return drums::renderTrack (spec);
    }

    // Runs one instance over its material; the measured loop is steady state.
    struct Rig
    {
        NewProjectAudioProcessor processor;
        juce::AudioBuffer<float> track, block;
        juce::MidiBuffer midi;
        int blockSize, position = 0, blocksDone = 0;
        Material material;

        Rig (double rate, int blockSizeToUse, Material m) : blockSize (blockSizeToUse), material (m)
        {
            processor.prepareToPlay (rate, blockSize);
            block.setSize (2, blockSize);
            if (material == Material::silence)
            {
                track.setSize (1, (int) rate);
                track.clear();
            }
            else
            {
                if (material != Material::detectorHits)
                    processor.publishLayerSet (longLayerSet (rate));
                track = denseTrack (rate, 8.0);
            }
            // Six seconds of warm-up before measuring: at 48000 Hz and 512-sample blocks, 288000 /
            // 512 truncates to 562 blocks.
            for (int i = 0; i < (int) (6.0 * rate) / blockSize; ++i)   // until the voices fill up
                processOne();
        }

        void processOne()
        {
            if (material == Material::denseAutomated)
            {
                const auto t = (float) blocksDone;
                // setValue takes normalised values: the high-pass swings between 0.1 and 0.3, the
                // low-pass between 0.3 and 0.9, changing a little each block.
                processor.parameters.getParameter ("inputHPF")->setValue (0.2f + 0.1f * std::sin (t * 0.05f));
                processor.parameters.getParameter ("inputLPF")->setValue (0.6f + 0.3f * std::sin (t * 0.03f));
            }
            // Wraps to the start when the next block would overrun; any tail shorter than a block
            // is skipped.
            if (position + blockSize > track.getNumSamples())
                position = 0;
            block.copyFrom (0, 0, track, 0, position, blockSize);
            // Only the left channel carries the track; the right is silenced every block.
            block.clear (1, 0, blockSize);
            processor.processBlock (block, midi);
            position += blockSize;
            ++blocksDone;
        }
    };

    void reportPerSample (benchmark::State& state, double rate, int64_t samples)
    {
        state.SetItemsProcessed (samples);
        // Rate then invert turns (samples × 1e-9) per second into nanoseconds per sample.
        state.counters["ns_per_sample"] = benchmark::Counter ((double) samples * 1.0e-9,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        // Seconds of audio per second of processing time, so a value above 1 is faster than real
        // time.
        state.counters["realtime_factor"] = benchmark::Counter ((double) samples / rate, benchmark::Counter::kIsRate);
    }

    void runInstance (benchmark::State& state, Material material)
    {
        const auto rate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);
        Rig rig (rate, blockSize, material);
        int64_t samples = 0;
        for (auto _ : state)
        {
            rig.processOne();
            samples += blockSize;
        }
        if (material == Material::dense || material == Material::denseAutomated)
            state.counters["voices"] = vembrik::ProcessorInternals::engine (rig.processor).voices.activeCount();
        reportPerSample (state, rate, samples);
    }

    void BM_Silence (benchmark::State& s)         { runInstance (s, Material::silence); }
    void BM_DetectorHits (benchmark::State& s)    { runInstance (s, Material::detectorHits); }
    void BM_Dense (benchmark::State& s)           { runInstance (s, Material::dense); }
    void BM_DenseAutomated (benchmark::State& s)  { runInstance (s, Material::denseAutomated); }
}

// Each Args pair is the sample rate and the block size, read back by runInstance through
// state.range.
BENCHMARK (BM_Silence)->Args ({ 48000, 64 })->Args ({ 48000, 512 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DetectorHits)->Args ({ 48000, 64 })->Args ({ 48000, 512 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Dense)->Args ({ 48000, 64 })->Args ({ 48000, 512 })
                    ->Args ({ 44100, 512 })->Args ({ 96000, 512 })->Args ({ 192000, 512 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DenseAutomated)->Args ({ 48000, 64 })->Args ({ 48000, 512 })->Unit (benchmark::kMicrosecond);
