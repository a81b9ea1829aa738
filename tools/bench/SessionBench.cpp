// A drum session's worth of work: sixteen linked instances on one thread, and
// loading a folder of a hundred samples.
#include "DrumTrack.h"
#include "PlayingTransport.h"
#include "core/PluginProcessor.h"
#include "core/ProcessorInternals.h"
#include "samples/SampleFiles.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace
{
    using namespace vembrik;

    // Renders one instance's mono input. Its own drum cycles kick, snare, tom by instance index,
    // and every track adds the same quiet snare. The seed is instance + 1, so it is never zero and
    // differs per instance.
    juce::AudioBuffer<float> trackFor (int instance, double rate, double seconds)
    {
        drums::TrackSpec spec;
        spec.sampleRate = rate;
        spec.length = (int64_t) (seconds * rate);
        spec.noiseLevel = 0.002f;
        spec.seed = (uint32_t) (instance + 1);
        const auto drum = instance % 3 == 0 ? drums::Drum::kick : instance % 3 == 1 ? drums::Drum::snare : drums::Drum::tom;
        // First hits are staggered by 13 ms per instance; instance 15 starts at 0.01 + 0.013 × 15
        // = 0.205 s. At 8 s with 0.25 s spacing there are 32 hits with gains alternating 0.9 and
        // 0.5. renderTrack drops any tail that runs past the end.
        spec.hits = drums::evenlySpacedHits (rate, 0.01 + 0.013 * instance, 0.25, (int) (seconds * 4.0), { 0.9f, 0.5f }, drum);
        for (auto h : drums::evenlySpacedHits (rate, 0.135, 0.25, (int) (seconds * 4.0), { 0.2f }, drums::Drum::snare))
            spec.hits.push_back (h);   // bleed of the others
        return drums::renderTrack (spec);
    }

    // Four columns, each with one velocity bin holding a single 0.5 s decaying sine (24000 samples
    // at 48 kHz). Every level and peak is 1. The set is published directly, with no file decoding.
    std::shared_ptr<LayerSet> shortLayers (double rate)
    {
        auto set = std::make_shared<LayerSet>();
        for (int c = 0; c < 4; ++c)
        {
            LayerSet::VelocityBin bin;
            SampleLayer layer;
            layer.buffer.setSize (1, (int) (0.5 * rate));
            for (int i = 0; i < layer.buffer.getNumSamples(); ++i)
                layer.buffer.setSample (0, i, 0.3f * std::sin ((float) i * 0.02f) * std::exp (-(float) i / 4000.0f));
            bin.layers.push_back (std::move (layer));
            bin.layerLevels.push_back (1.0f);
            set->bins.push_back (std::move (bin));
            set->columnLevels.push_back (1.0f);
            set->columnPeaks.push_back (1.0f);
        }
        return set;
    }

    void BM_SixteenLinkedInstances (benchmark::State& state)
    {
        constexpr int count = 16, blockSize = 512;
        constexpr double rate = 48000.0;
        PlayingTransport timeline;
        std::vector<std::unique_ptr<NewProjectAudioProcessor>> instances;
        std::vector<juce::AudioBuffer<float>> tracks;
        std::vector<uint64_t> ids;
        for (int i = 0; i < count; ++i)
        {
            instances.push_back (std::make_unique<NewProjectAudioProcessor>());
            auto& p = *instances.back();
            p.setPlayHead (&timeline);
            p.prepareToPlay (rate, blockSize);
            p.publishLayerSet (shortLayers (rate));
            auto* mode = p.parameters.getParameter ("instanceLinkMode");
            // setValueNotifyingHost takes a normalised value, hence the conversion of the plain
            // value 0.
            mode->setValueNotifyingHost (mode->convertTo0to1 (0.0f));
            tracks.push_back (trackFor (i, rate, 8.0));
            ids.push_back (p.getInstanceLinkId());
        }
        // Ids are gathered only once all sixteen instances exist. Then every instance gets the
        // full list, its own id included.
        for (auto& p : instances)
            p->setSelectedInstanceLinkIds (ids);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int64_t position = 0;
        int64_t samples = 0;
        for (auto _ : state)
        {
            // Every track is 8 s, so 384000 samples at 48 kHz, or exactly 750 blocks. The block at
            // 383488 still fits, and the next iteration wraps to 0.
            if (position + blockSize > tracks[0].getNumSamples())
                position = 0;   // the transport loops back: every instance resets
            // One shared playhead, so every instance reads the same position for this block.
            timeline.position = position;
            for (int i = 0; i < count; ++i)
            {
                // The input is copied in again for each instance because processBlock works on
                // block in place. Channel 1 is cleared so that what the previous instance left
                // there does not carry over.
                block.copyFrom (0, 0, tracks[(size_t) i], 0, (int) position, blockSize);
                block.clear (1, 0, blockSize);
                instances[(size_t) i]->processBlock (block, midi);
            }
            position += blockSize;
            samples += blockSize;
        }
        // kIsRate divides by the elapsed seconds and kInvert flips the result. That gives seconds
        // × 1e9 per sample-instance, which is nanoseconds per sample per instance.
        state.counters["ns_per_sample_per_instance"] = benchmark::Counter ((double) samples * count * 1.0e-9,
                                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        // Seconds of audio per wall-clock second for all sixteen together; above 1 is faster than
        // real time.
        state.counters["realtime_factor_all_16"] = benchmark::Counter ((double) samples / rate, benchmark::Counter::kIsRate);
    }

    // Peak resident memory since the last reset, in MiB (Linux).
    double peakResidentMiB()
    {
        // VmHWM is given in kB. substr skips the tag, and stod skips the spaces and stops at the
        // unit, so dividing by 1024 gives MiB. If there is no such line it returns 0.
        std::ifstream status ("/proc/self/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind ("VmHWM:", 0) == 0)
                return std::stod (line.substr (6)) / 1024.0;
        return 0.0;
    }

    void resetPeakResident()
    {
        // Writing 5 to clear_refs resets the peak resident set size, so VmHWM then reports the
        // peak from this point on.
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    // The files are cached in the temp directory per rate and channel count. A folder with exactly
    // 100 files is reused; any other count is wiped and rewritten.
    juce::File sampleFolder (double rate, int channels)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("vembrik-bench-" + juce::String ((int) rate) + "-" + juce::String (channels));
        if (folder.getNumberOfChildFiles (juce::File::findFiles) == 100)
            return folder;

        folder.deleteRecursively();
        folder.createDirectory();
        juce::WavAudioFormat wav;
        // Five velocities times twenty round robins give the 100 files. The seed v × 100 + rr
        // keeps each one distinct; v 3 and rr 7 give 307.
        for (int v = 1; v <= 5; ++v)
            for (int rr = 1; rr <= 20; ++rr)
            {
                const auto hit = drums::synthesizeHit (drums::Drum::snare, rate, (uint32_t) (v * 100 + rr));
                // Each file is one second long. The 0.2 s snare is scaled by 0.18 × v, so v 5
                // peaks near 0.9 and the rest of the file is silence.
                juce::AudioBuffer<float> buffer (channels, (int) rate);
                buffer.clear();
                for (int ch = 0; ch < channels; ++ch)
                    for (size_t i = 0; i < hit.size() && i < (size_t) rate; ++i)
                        buffer.setSample (ch, (int) i, 0.18f * (float) v * hit[i]);
                const auto file = folder.getChildFile ("snare_v" + juce::String (v) + "_rr" + juce::String (rr) + ".wav");
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate,
                                                                                       (unsigned) channels, 24, {}, 0));
                writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            }
        return folder;
    }

    void BM_Load100Files (benchmark::State& state)
    {
        const auto sourceRate = (double) state.range (0);
        const auto channels = (int) state.range (1);
        const auto folder = sampleFolder (sourceRate, channels);
        // Sorted so that every run passes the files to loadSampleLayers in the same order.
        auto files = folder.findChildFiles (juce::File::findFiles, false);
        files.sort();

        NewProjectAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        double peakGrowth = 0.0;
        for (auto _ : state)
        {
            // The previous iteration's set is cleared and retired before the peak is reset, so the
            // growth measured covers this load only.
            p.clearSampleLayers();
            vembrik::ProcessorInternals::inbox (p).currentLayerSet.collectRetired();
            resetPeakResident();
            const auto before = peakResidentMiB();
            if (! p.loadSampleLayers (files))
                state.SkipWithError ("loading failed");
            // Keeps the largest growth seen over the iterations.
            peakGrowth = std::max (peakGrowth, peakResidentMiB() - before);
        }

        // Sums the decoded size of every layer; a mono layer of 48000 samples adds 192000 bytes.
        double setBytes = 0.0;
        for (const auto& bin : p.getCurrentLayerSet()->bins)
            for (const auto& layer : bin.layers)
                setBytes += (double) layer.buffer.getNumChannels() * layer.buffer.getNumSamples() * sizeof (float);

        state.counters["columns"] = p.getSampleMappingShape().first;
        state.counters["rows"] = p.getSampleMappingShape().second;
        state.counters["set_MiB"] = setBytes / (1024.0 * 1024.0);                    // the decoded matrix itself
        state.counters["peak_growth_MiB"] = peakGrowth;                               // resident peak above the start of a load
        state.counters["process_peak_MiB"] = peakResidentMiB();
    }
}

BENCHMARK (BM_SixteenLinkedInstances)->Unit (benchmark::kMillisecond);
// The second case pairs two channels with a 44100 source rate, which differs from the 48000 the
// processor is prepared at. Three fixed iterations bound the number of file loads.
BENCHMARK (BM_Load100Files)->Args ({ 48000, 1 })->Args ({ 44100, 2 })->Unit (benchmark::kMillisecond)->Iterations (3);
