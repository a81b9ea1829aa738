#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vembrik::testing
{

// Debian's Ardour 7 programs, run headless on the dummy audio backend inside a
// scratch home, so that Ardour's configuration, caches and plug-in scan never
// touch the real one.
class Ardour
{
public:
    // Whether the programs are installed; tests skip when they are not.
    static bool isInstalled();

    // `home` becomes HOME (and the XDG folders inside it); `lv2Path` is the only
    // folder Ardour searches for LV2 bundles.
    Ardour (juce::File home, juce::File lv2Path);

    struct Run
    {
        bool finished = false;
        int exitCode = -1;
        juce::String output;

        // Finished with status 0 and printed the scripts' last line, "done"
        // (a failed assertion in a script stops it without a failing status).
        bool succeeded() const;
        // The values of the lines "KEY value" in the output, in order.
        juce::StringArray valuesOf (const juce::String& key) const;
    };

    // One of the Lua scripts beside this file, in the headless interpreter.
    Run lua (const juce::String& script, const juce::StringArray& arguments) const;

    // Scans a VST3 bundle into Ardour's plug-in cache, which is the only place
    // Ardour finds a VST3 from; returns the cache entry's XML.
    std::unique_ptr<juce::XmlElement> scanVst3 (const juce::File& bundle) const;

private:
    Run run (const juce::StringArray& command) const;

    juce::File home, lv2Path;
};

} // namespace vembrik::testing
