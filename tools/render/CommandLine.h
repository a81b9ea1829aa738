#pragma once

#include "HitsMidi.h"
#include "ParameterArguments.h"

#include <juce_core/juce_core.h>

namespace vembrik::render
{

constexpr int exitBadInput = 2;
constexpr int largestBlockSize = 8192;

// Prints "vembrik-render: MESSAGE" on stderr and exits with `exitBadInput`.
// Called before any output is written, or instead of renaming one into place.
[[noreturn]] void fail (const juce::String& message);

// The files of one rendered track.
struct TrackFiles
{
    juce::File input, output, hits, midi;
};

struct Options
{
    enum class Mode { single, link, demo, suggest };
    Mode mode = Mode::single;

    std::vector<TrackFiles> tracks;
    std::vector<std::pair<int, juce::File>> trackSamples;   // track number from 1, folder
    juce::File sidechain, state, saveState, demoFolder;
    juce::Array<juce::File> samples;
    std::vector<ParameterSetting> parameterValues;
    std::vector<std::pair<int, ParameterSetting>> trackParameterValues;    // track number from 1, after the shared ones
    HitsMidiSettings midi;
    int blockSize = 512;
    bool keepLatency = false;
    bool quiet = false;     // no progress on stderr
};

// Reads the arguments; refuses anything wrong with one line and exit code 2
// before a file is read or written. --help prints the usage and --version the
// project's version, and both exit with 0.
Options parseCommandLine (const juce::StringArray& args);

juce::String usageText();

// Every supported sample file in the folder, sorted by name.
juce::Array<juce::File> supportedFilesIn (const juce::File& folder);

} // namespace vembrik::render
