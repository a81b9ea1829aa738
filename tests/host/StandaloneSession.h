// A session of the built standalone on a private JACK server, as the host
// tests run it: the settings they give it, the script that runs the processes
// (standalone_session.sh), and the measures they judge the recording by.
#pragma once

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

namespace vembrik::testing::standalone
{
    constexpr double rate = 48000.0;   // the JACK server's rate

    // The look-ahead is 23.2 ms, n(t) = max(1, round(t · rate)) samples.
    inline const int latency = (int) std::lround (0.0232 * rate);

    // The player, the standalone and the recorder are clients of one JACK
    // graph, run in order of their connections within each period: the
    // recorder takes the played input and the standalone's output of the
    // same period, so the round trip adds nothing to the plug-in's latency.
    constexpr int jackRoundTrip = 0;

    inline void writeWav (const juce::File& file, const std::vector<float>& signal)
    {
        juce::AudioBuffer<float> buffer (1, (int) signal.size());
        buffer.copyFrom (0, 0, signal.data(), (int) signal.size());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::FileOutputStream (file), rate, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    inline juce::AudioBuffer<float> readWav (const juce::File& file)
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

    // The processor's saved state with `mix` at the given plain value.
    inline juce::String stateWithMixAsBase64 (float mix)
    {
        NewProjectAudioProcessor processor;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (withId->paramID == "mix")
                    withId->setValueNotifyingHost (withId->convertTo0to1 (mix));
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state.toBase64Encoding();
    }

    // The standalone's settings file: its audio device, the input unmuted,
    // and the state it restores when it starts.
    inline void writeStandaloneSettings (const juce::File& home, const juce::String& deviceType,
                                         const juce::String& device, const juce::String& stateBase64)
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
        settings.setValue ("filterState", stateBase64);
        ASSERT_TRUE (settings.save());
    }

    // The lag at which `reference` lies in `recording`: the peak of their
    // cross-correlation, computed through the FFT.
    inline int findByCrossCorrelation (const float* recording, int recordingLength, const std::vector<float>& reference)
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
    inline int runToEnd (const juce::StringArray& args, const juce::File& log)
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

    // A scratch folder with the standalone's home, the input it plays and the
    // recording, the last two beside the home so its browser does not list them.
    struct Session
    {
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("vembrik-standalone-session", "");
        juce::File home = folder.getChildFile ("home");
        juce::File input = folder.getChildFile ("input.wav");
        juce::File capture = folder.getChildFile ("capture.wav");

        explicit Session (const std::vector<float>& signal)
        {
            home.getChildFile (".config").createDirectory();
            writeWav (input, signal);
        }
        ~Session()   { folder.deleteRecursively(); }

        // Runs the session script, with a script of steps in the window when
        // given; the empty string when it succeeded, else its output.
        juce::String run (const juce::String& mode, const juce::StringArray& steps = {})
        {
            const juce::String scripts (VEMBRIK_HOST_TEST_DIR);
            const auto log = folder.getChildFile ("session.log");
            juce::StringArray args { scripts + "/with_xvfb.sh", scripts + "/standalone_session.sh",
                                     VEMBRIK_STANDALONE_PATH, home.getFullPathName(), mode,
                                     input.getFullPathName(), capture.getFullPathName() };
            args.addArray (steps);
            const auto status = runToEnd (args, log);
            const auto output = log.loadFileAsString();
            return status == 0 ? juce::String() : "exit status " + juce::String (status) + "\n" + output;
        }
    };
}
