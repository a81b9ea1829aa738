/*
 * Runs Debian's Ardour 7 Lua interpreter and VST3 scanner as child processes, with HOME, the XDG
 * folders and LV2_PATH pointed into a scratch home. run builds an env command line, captures
 * stdout and stderr together, and waits up to two minutes, killing the process on timeout. lua and
 * scanVst3 both go through run. Run's helpers then search the captured text line by line.
 */
#include "Ardour.h"

#ifndef VEMBRIK_DAW_SCRIPTS
 #error "VEMBRIK_DAW_SCRIPTS must name the folder of the Lua scripts"
#endif

namespace vembrik::testing
{

namespace
{
    // These are fixed Debian install paths; isInstalled checks only the interpreter and the
    // scanner.
    const juce::File luaInterpreter ("/usr/bin/ardour7-lua");
    const juce::File libraryFolder ("/usr/lib/ardour7");
    const juce::File vst3Scanner ("/usr/lib/ardour7/ardour-vst3-scanner");

    // Each program takes a few seconds on a busy machine; two minutes means it hangs.
    constexpr int timeoutMs = 120000;
}

bool Ardour::isInstalled()
{
    return luaInterpreter.existsAsFile() && vst3Scanner.existsAsFile();
}

Ardour::Ardour (juce::File h, juce::File l) : home (std::move (h)), lv2Path (std::move (l))
{
    // Both folders are created up front; createDirectory also makes missing parents.
    home.createDirectory();
    lv2Path.createDirectory();
}

bool Ardour::Run::succeeded() const
{
    // "done" must be a whole line, so a line such as "done 3" does not count.
    return finished && exitCode == 0 && juce::StringArray::fromLines (output).contains ("done");
}

juce::StringArray Ardour::Run::valuesOf (const juce::String& key) const
{
    juce::StringArray values;
    // A key must be followed by a space: "file /a.wav" yields "/a.wav", while "filename x" does
    // not match "file".
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (key + " "))
            values.add (line.fromFirstOccurrenceOf (" ", false, false));
    return values;
}

Ardour::Run Ardour::run (const juce::StringArray& command) const
{
    // env sets the variables and then runs stdbuf, which starts the real command with
    // line-buffered stdout.
    juce::StringArray full { "env",
                             "HOME=" + home.getFullPathName(),
                             "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
                             "XDG_CACHE_HOME=" + home.getChildFile (".cache").getFullPathName(),
                             "XDG_DATA_HOME=" + home.getChildFile (".local/share").getFullPathName(),
                             "LV2_PATH=" + lv2Path.getFullPathName(),
                             "LD_LIBRARY_PATH=" + libraryFolder.getFullPathName(),
                             // Line buffered, so what a script printed survives a crash.
                             "stdbuf", "-oL" };
    full.addArray (command);

    Run result;
    juce::ChildProcess process;
    // If the process cannot start, the result keeps finished false and exitCode -1.
    if (! process.start (full, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    result.finished = process.waitForProcessToFinish (timeoutMs);
    if (! result.finished)
        process.kill();
    result.exitCode = (int) process.getExitCode();
    return result;
}

Ardour::Run Ardour::lua (const juce::String& script, const juce::StringArray& arguments) const
{
    juce::StringArray command { luaInterpreter.getFullPathName(),
                                juce::File (VEMBRIK_DAW_SCRIPTS).getChildFile (script).getFullPathName() };
    command.addArray (arguments);
    return run (command);
}

std::unique_ptr<juce::XmlElement> Ardour::scanVst3 (const juce::File& bundle) const
{
    const auto cache = home.getChildFile (".cache/ardour7/vst");
    // The cache is cleared first, so the single .v3i found afterwards can only come from this
    // scan.
    cache.deleteRecursively();
    const auto scan = run ({ vst3Scanner.getFullPathName(), "-f", bundle.getFullPathName() });
    if (! scan.finished || scan.exitCode != 0)
        return nullptr;
    const auto entries = cache.findChildFiles (juce::File::findFiles, false, "*.v3i");
    // Zero or several cache entries both count as failure.
    if (entries.size() != 1)
        return nullptr;
    const auto xml = juce::XmlDocument::parse (entries.getFirst());
    const auto* info = xml != nullptr ? xml->getChildByName ("VST3Info") : nullptr;
    // The VST3Info element is copied out, so it outlives the parsed document.
    return info != nullptr ? std::make_unique<juce::XmlElement> (*info) : nullptr;
}

} // namespace vembrik::testing
