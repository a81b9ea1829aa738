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
        audio ("Drums/Kick/Kick.WAV", 0.5f, 4800);
        audio ("Drums/Kick/kick_2.flac", 0.25f, 4400);
        audio ("Drums/Kick/Kick.ogg", 0.5f, 4000);
        audio ("Drums/Kick/.hidden.wav", 0.5f, 3600);
        text ("Drums/Kick/notes.txt");
        folder ("Drums/Kick/.cache");
        folder ("Drums/Kick/Room");
        audio ("Drums/Snare/snare_v1.wav", 0.3f, 3200);
        audio ("Drums/Snare/snare_v2.aiff", 0.6f, 2800);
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

    // A mono file at 48 kHz of `length` samples alternating ±level.
    juce::File audio (const juce::String& relative, float level, int length = 2400)
    {
        const auto name = juce::String ("tree/") + relative;
        const auto format = relative.endsWithIgnoreCase (".flac") ? SampleFolder::Format::flac
                          : relative.endsWithIgnoreCase (".aiff") ? SampleFolder::Format::aiff
                                                                  : SampleFolder::Format::wav;
        return samples.write (name, bufferOf (1, length, [level] (int, int i) { return i % 2 == 0 ? level : -level; }),
                              48000.0, format);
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
