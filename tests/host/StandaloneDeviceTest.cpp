// The built standalone on real audio device types: a private JACK server with
// its dummy backend, reached directly and through an ALSA device with two
// capture channels. standalone_session.sh runs the processes; this file makes
// the signal and the settings, and judges the recording.
#include "core/PluginProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <complex>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VEMBRIK_STANDALONE_PATH
 #error "VEMBRIK_STANDALONE_PATH must name the built standalone"
#endif
#ifndef VEMBRIK_HOST_TEST_DIR
 #error "VEMBRIK_HOST_TEST_DIR must name tests/host"
#endif

namespace
{
    constexpr double rate = 48000.0;   // the JACK server's rate

    // The look-ahead is 23.2 ms, n(t) = max(1, round(t · rate)) samples.
    const int latency = (int) std::lround (0.0232 * rate);

    // The player, the standalone and the recorder are clients of one JACK
    // graph, run in order of their connections within each period: the
    // recorder takes the played input and the standalone's output of the
    // same period, so the round trip adds nothing to the plug-in's latency.
    constexpr int jackRoundTrip = 0;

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

    void writeWav (const juce::File& file, const std::vector<float>& signal)
    {
        juce::AudioBuffer<float> buffer (1, (int) signal.size());
        buffer.copyFrom (0, 0, signal.data(), (int) signal.size());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::FileOutputStream (file), rate, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> result ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result, 0, result.getNumSamples(), 0, true, true);
        return result;
    }

    // The processor's saved state with `mix` at 0: the output is the dry input.
    juce::String dryStateAsBase64()
    {
        NewProjectAudioProcessor processor;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (withId->paramID == "mix")
                    withId->setValueNotifyingHost (0.0f);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state.toBase64Encoding();
    }

    // The standalone's settings file: its audio device, the input unmuted,
    // and the state it restores when it starts.
    void writeStandaloneSettings (const juce::File& home, const juce::String& deviceType, const juce::String& device)
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", deviceType);
        setup.setAttribute ("audioOutputDeviceName", device);
        setup.setAttribute ("audioInputDeviceName", device);
        setup.setAttribute ("audioDeviceRate", rate);
        setup.setAttribute ("audioDeviceBufferSize", 512);
        setup.setAttribute ("audioDeviceInChans", "1");
        setup.setAttribute ("audioDeviceOutChans", "11");

        juce::PropertiesFile settings (home.getChildFile (".config/Vembrik.settings"), {});
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("shouldMuteInput", false);
        settings.setValue ("filterState", dryStateAsBase64());
        ASSERT_TRUE (settings.save());
    }

    // The lag at which `reference` lies in `recording`: the peak of their
    // cross-correlation, computed through the FFT.
    int findByCrossCorrelation (const float* recording, int recordingLength, const std::vector<float>& reference)
    {
        const auto order = juce::roundToInt (std::ceil (std::log2 (recordingLength + (double) reference.size())));
        juce::dsp::FFT fft (order);
        const auto size = (size_t) fft.getSize();
        std::vector<float> a (2 * size, 0.0f), b (2 * size, 0.0f);
        std::copy (recording, recording + recordingLength, a.begin());
        std::copy (reference.begin(), reference.end(), b.begin());
        fft.performRealOnlyForwardTransform (a.data());
        fft.performRealOnlyForwardTransform (b.data());
        for (size_t k = 0; k < size; ++k)   // a · conj (b)
        {
            const std::complex<float> x (a[2 * k], a[2 * k + 1]), y (b[2 * k], b[2 * k + 1]);
            const auto product = x * std::conj (y);
            a[2 * k] = product.real();
            a[2 * k + 1] = product.imag();
        }
        fft.performRealOnlyInverseTransform (a.data());
        const auto lags = (size_t) std::max (1, recordingLength - (int) reference.size() + 1);
        return (int) (std::max_element (a.begin(), a.begin() + (std::ptrdiff_t) lags) - a.begin());
    }

    // Runs a program to its end with its output in `log`: its exit status,
    // or -1 when it could not start or ended by a signal.
    int runToEnd (const juce::StringArray& args, const juce::File& log)
    {
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back (const_cast<char*> (arg.toRawUTF8()));
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        pid_t pid = 0;
        const auto started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);

        if (! started)
            return -1;
        int status = 0;
        while (waitpid (pid, &status, 0) != pid)
            if (errno != EINTR)
                return -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    struct Session
    {
        juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("vembrik-standalone-home", "");
        juce::File input = home.getChildFile ("input.wav");
        juce::File capture = home.getChildFile ("capture.wav");
        std::vector<float> signal = makeDistinctiveSignal();

        Session()    { home.getChildFile (".config").createDirectory(); writeWav (input, signal); }
        ~Session()   { home.deleteRecursively(); }

        // Runs the session script; the empty string when it succeeded, else its output.
        juce::String run (const juce::String& mode)
        {
            const juce::String scripts (VEMBRIK_HOST_TEST_DIR);
            const auto log = home.getSiblingFile (home.getFileName() + ".log");
            const auto status = runToEnd ({ scripts + "/with_xvfb.sh", scripts + "/standalone_session.sh",
                                            VEMBRIK_STANDALONE_PATH, home.getFullPathName(), mode,
                                            input.getFullPathName(), capture.getFullPathName() }, log);
            const auto output = log.loadFileAsString();
            log.deleteFile();
            return status == 0 ? juce::String() : "exit status " + juce::String (status) + "\n" + output;
        }
    };
}

// With `mix` at 0 the standalone's output is its input delayed by exactly
// the latency it reports, on both output channels.
TEST (StandaloneDevices, JackOutputIsTheInputDelayedByTheLatency)
{
    Session session;
    writeStandaloneSettings (session.home, "JACK", "system");
    const auto failure = session.run ("jack");
    ASSERT_TRUE (failure.isEmpty()) << failure;

    const auto recording = readWav (session.capture);
    ASSERT_EQ (recording.getNumChannels(), 3);
    const auto length = recording.getNumSamples();
    const auto& signal = session.signal;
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
    Session session;
    writeStandaloneSettings (session.home, "ALSA", "Vembrik JACK bridge");
    const auto failure = session.run ("alsa");
    ASSERT_TRUE (failure.isEmpty()) << failure;

    const auto recording = readWav (session.capture);
    ASSERT_EQ (recording.getNumChannels(), 3);
    const auto signalPeak = *std::max_element (session.signal.begin(), session.signal.end(),
                                               [] (float x, float y) { return std::abs (x) < std::abs (y); });
    const char* const channels[] = { "the played input", "output channel 1", "output channel 2" };
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT (recording.getMagnitude (channel, 0, recording.getNumSamples()), 0.1f * std::abs (signalPeak))
            << channels[channel];
}
