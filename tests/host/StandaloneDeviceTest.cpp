// The built standalone on real audio device types: a private JACK server with
// its dummy backend, reached directly and through an ALSA device with two
// capture channels. standalone_session.sh runs the processes; this file makes
// the signal and the settings, and judges the recording.
#include "StandaloneSession.h"

using namespace vembrik::testing::standalone;

namespace
{
    // Noise bursts of pseudo-random height at pseudo-random distances: no
    // shift of the signal resembles another. Half a second of silence at
    // the end lets the delayed output finish before the player stops.
    std::vector<float> makeDistinctiveSignal()
    {
        std::vector<float> signal ((size_t) (3.0 * rate), 0.0f);
        juce::Random random (20261212);
        for (size_t start = 1000; start + 4000 < signal.size() - (size_t) (0.5 * rate);
             start += 1500 + (size_t) random.nextInt (4000))
        {
            const auto height = 0.2f + 0.7f * random.nextFloat();
            for (size_t i = 0; i < 3000; ++i)
                signal[start + i] = height * (2.0f * random.nextFloat() - 1.0f) * std::exp (-(float) i / 400.0f);
        }
        return signal;
    }

    // A session at `mix` 0 playing `signal` on a device: its recording, or
    // no channels when the session failed (the failure is reported).
    juce::AudioBuffer<float> recordDrySession (const std::vector<float>& signal, const juce::String& deviceType,
                                               const juce::String& device, const juce::String& mode)
    {
        Session session (signal);
        writeStandaloneSettings (session.home, deviceType, device, stateWithMixAsBase64 (0.0f));
        const auto failure = session.run (mode);
        EXPECT_TRUE (failure.isEmpty()) << failure;
        return failure.isEmpty() ? readWav (session.capture) : juce::AudioBuffer<float>();
    }
}

// With `mix` at 0 the standalone's output is its input delayed by exactly
// the latency it reports, on both output channels.
TEST (StandaloneDevices, JackOutputIsTheInputDelayedByTheLatency)
{
    const auto signal = makeDistinctiveSignal();
    const auto recording = recordDrySession (signal, "JACK", "system", "jack");
    ASSERT_EQ (recording.getNumChannels(), 3);
    const auto length = recording.getNumSamples();
    ASSERT_GT (length, (int) signal.size() + latency);

    // The player's channel holds the whole signal, unchanged.
    const auto inputAt = findByCrossCorrelation (recording.getReadPointer (0), length, signal);
    ASSERT_LE (inputAt + (int) signal.size(), length);
    int inputMismatches = 0;
    for (size_t i = 0; i < signal.size(); ++i)
        if (recording.getSample (0, inputAt + (int) i) != signal[i])
            ++inputMismatches;
    EXPECT_EQ (inputMismatches, 0);

    for (int channel = 1; channel < 3; ++channel)
    {
        const auto outputAt = findByCrossCorrelation (recording.getReadPointer (channel), length, signal);
        EXPECT_EQ (outputAt - inputAt, latency + jackRoundTrip) << "output channel " << channel;

        int mismatches = 0;
        for (int i = 0; i < length; ++i)
        {
            const auto expected = i >= latency ? recording.getSample (0, i - latency) : 0.0f;
            if (recording.getSample (channel, i) != expected)
                ++mismatches;
        }
        EXPECT_EQ (mismatches, 0) << "output channel " << channel;
    }
}

// A stereo capture device under the mono input: the standalone lives through
// a whole session with its input unmuted, and the input reaches the output.
// Nothing else makes a sound at `mix` 0, so output above a tenth of the
// input's peak is the input; periods a busy machine drops do not matter.
TEST (StandaloneDevices, TwoChannelAlsaInputPlaysThroughWithoutACrash)
{
    const auto signal = makeDistinctiveSignal();
    const auto recording = recordDrySession (signal, "ALSA", "Vembrik JACK bridge", "alsa");
    ASSERT_EQ (recording.getNumChannels(), 3);
    const auto signalPeak = *std::max_element (signal.begin(), signal.end(),
                                               [] (float x, float y) { return std::abs (x) < std::abs (y); });
    const char* const channels[] = { "the played input", "output channel 1", "output channel 2" };
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT (recording.getMagnitude (channel, 0, recording.getNumSamples()), 0.1f * std::abs (signalPeak))
            << channels[channel];
}
