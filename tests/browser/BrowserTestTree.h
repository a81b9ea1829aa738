#pragma once

#include "SampleFolder.h"

#include <juce_core/juce_core.h>

namespace vembrik::testing
{

// A folder tree of small generated audio files, three levels below the
// file system root or deeper, so its folders fill the browser's last column.
//
//   tree/Drums/Kick/  Kick.WAV  kick_2.flac  Kick.ogg  notes.txt  .hidden.wav  .cache/  Room/
//   tree/Drums/Snare/ snare_v1.wav  snare_v2.aiff
//   tree/Loops/       (empty)
struct BrowserTestTree
{
    SampleFolder samples;
    juce::File root;

    BrowserTestTree()
        : root (samples.folder.getChildFile ("tree"))
    {
        audio ("Drums/Kick/Kick.WAV", 0.5f);
        audio ("Drums/Kick/kick_2.flac", 0.25f);
        audio ("Drums/Kick/Kick.ogg", 0.5f);
        audio ("Drums/Kick/.hidden.wav", 0.5f);
        text ("Drums/Kick/notes.txt");
        folder ("Drums/Kick/.cache");
        folder ("Drums/Kick/Room");
        audio ("Drums/Snare/snare_v1.wav", 0.3f);
        audio ("Drums/Snare/snare_v2.aiff", 0.6f);
        folder ("Loops");
    }

    juce::File at (const juce::String& relative) const  { return relative.isEmpty() ? root : root.getChildFile (relative); }

    // The path of `file` below the tree ("" for the tree itself), or its
    // full path when it lies outside.
    juce::String relative (const juce::File& file) const
    {
        if (file == root)
            return {};
        return file.isAChildOf (root) ? file.getRelativePathFrom (root) : file.getFullPathName();
    }

    juce::File audio (const juce::String& relative, float level)
    {
        const auto name = juce::String ("tree/") + relative;
        if (relative.endsWithIgnoreCase (".flac"))
            return samples.write (name, bufferOf (1, 4800, [level] (int, int i) { return i % 2 == 0 ? level : -level; }),
                                  48000.0, SampleFolder::Format::flac);
        if (relative.endsWithIgnoreCase (".aiff"))
            return samples.write (name, bufferOf (1, 4800, [level] (int, int i) { return i % 2 == 0 ? level : -level; }),
                                  48000.0, SampleFolder::Format::aiff);
        return samples.writeLevel (name, level);
    }

    juce::File text (const juce::String& relative)
    {
        const auto file = at (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("not audio");
        return file;
    }

    juce::File folder (const juce::String& relative)
    {
        const auto f = at (relative);
        f.createDirectory();
        return f;
    }
};

} // namespace vembrik::testing
