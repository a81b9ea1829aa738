// Files a user's disk really holds: empty, cut short, lying headers, odd
// channel counts, broken numbers. Each is loaded sensibly or skipped, and a
// failed load never costs the samples loaded before.
#include "SampleFolder.h"
#include "ProcessorHarness.h"
#include "core/PluginProcessor.h"
#include "samples/LayerLoader.h"
#include "samples/SampleFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // Reads the whole file into a block so a test can cut, corrupt or extend its bytes and write
    // them back under another name.
    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    // A 16-bit PCM WAV with the given header fields, written by hand so the
    // header can say what the data does not.
    juce::MemoryBlock handMadeWav (uint32_t rate, uint16_t channels, uint32_t frames, uint32_t claimedFrames)
    {
        // The header's RIFF and data sizes come from claimedFrames, while only `frames` frames of
        // samples follow, so the header can promise more audio than the file holds. For example,
        // (48000, 1, 100, 1u << 30) declares 2^31 data bytes but writes 200.
        juce::MemoryBlock b;
        juce::MemoryOutputStream out (b, false);
        const uint32_t dataBytes = claimedFrames * channels * 2;
        // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt
        // chunk and its header, and 8 for the data chunk header. That makes 36 plus the data.
        out.write ("RIFF", 4); out.writeInt ((int) (36 + dataBytes)); out.write ("WAVE", 4);
        // The fmt chunk is 16 bytes with format tag 1 (integer PCM). It is followed by the channel
        // count, the rate, the byte rate (rate × channels × 2), the block align (channels × 2) and
        // 16 bits per sample.
        out.write ("fmt ", 4); out.writeInt (16); out.writeShort (1); out.writeShort ((short) channels);
        out.writeInt ((int) rate); out.writeInt ((int) (rate * channels * 2)); out.writeShort ((short) (channels * 2)); out.writeShort (16);
        out.write ("data", 4); out.writeInt ((int) dataBytes);
        // Writes a sine of amplitude 8000 for frames × channels samples. The count ignores
        // claimedFrames, which is what lets the header disagree with the data.
        for (uint32_t i = 0; i < frames * channels; ++i)
            out.writeShort ((short) (8000 * std::sin ((double) i * 0.05)));
        return b;
    }
}

// Each case pairs a file with whether buildLayerSet should accept it on its own. Every file that
// loads must also come out with finite samples only.
TEST (BadSampleFiles, EachIsSkippedOrLoadedSensibly)
{
    SampleFolder f;
    struct Case { const char* what; juce::File file; bool loads; };

    const auto good = f.writeLevel ("good_v1.wav", 0.5f);
    // NaN at index 10 and infinity at index 20 in both channels, with 0.25 or 0.5 elsewhere. The
    // case expects this file to load, yet the check below requires every kept sample to be finite.
    auto withNaN = bufferOf (2, 1000, [] (int ch, int i) { return i == 10 ? std::numeric_limits<float>::quiet_NaN()
                                                               : i == 20 ? std::numeric_limits<float>::infinity()
                                                                         : 0.25f * (float) (ch + 1); });
    // 64 channels, each a constant 0.01 × channel index.
    const auto manyChannels = bufferOf (64, 500, [] (int ch, int) { return 0.01f * (float) ch; });
    // Keeping a third of a 48000-frame WAV leaves a header that still declares the full data size
    // over data that stops early.
    auto truncatedBytes = bytesOf (f.writeLevel ("whole.wav", 0.5f, 48000));
    truncatedBytes.setSize (truncatedBytes.getSize() / 3);
    f.folder.getChildFile ("folder_v7.wav").createDirectory();
    const auto wavAsText = f.folder.getChildFile ("clip_v8.txt");
    // Valid WAV bytes under a .txt name. The case expects a refusal, so the name's extension is
    // checked and the content alone is not enough.
    good.copyFileTo (wavAsText);

    // Opening a pipe blocks until someone writes to it.
    const auto pipe = f.folder.getChildFile ("pipe_v12.wav");
    // The case expects the pipe to be refused. A loader that opened it would block on the open and
    // hang this test, since nothing ever writes to the pipe.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // A FLAC cut short, and one with a frame damaged in its middle: the
    // framework's reader would fill both with silence.
    const auto tone = bufferOf (1, 48000, [] (int, int i) { return 0.5f * std::sin ((float) i * 0.03f); });
    // One second of tone encoded as FLAC. The copies below are cut to half its size and have 16
    // bytes from the middle XORed with 0x5a.
    auto flacBytes = bytesOf (f.write ("whole.flac", tone, 48000.0, SampleFolder::Format::flac));
    auto cutFlac = flacBytes;
    cutFlac.setSize (flacBytes.getSize() / 2);
    auto damagedFlac = flacBytes;
    for (size_t i = flacBytes.getSize() / 2; i < flacBytes.getSize() / 2 + 16; ++i)
        damagedFlac[i] = (char) (damagedFlac[i] ^ 0x5a);

    // The 1e8 case is refused while a peak of 10.0 loads, so a sample-value limit must fall
    // between the two.
    const Case cases[] = {
        { "zero bytes", f.writeBytes ("empty_v2.wav", {}), false },
        { "a header without samples", f.writeBytes ("header_v3.wav", handMadeWav (48000, 1, 0, 0)), false },
        { "a header at 0 Hz", f.writeBytes ("zero_hz_v4.wav", handMadeWav (0, 1, 100, 100)), false },
        { "a header at 3 GHz", f.writeBytes ("fast_v5.wav", handMadeWav (3000000000u, 1, 100, 100)), false },
        { "a header claiming 2^30 frames", f.writeBytes ("liar_v6.wav", handMadeWav (48000, 1, 100, 1u << 30)), false },
        { "a folder named like a WAV", f.folder.getChildFile ("folder_v7.wav"), false },
        { "WAV data behind another extension", wavAsText, false },
        { "cut short in its data", f.writeBytes ("truncated_v9.wav", truncatedBytes), false },
        { "NaN and infinity samples", f.write ("nan_v10.wav", withNaN), true },
        { "64 channels", f.write ("wide_v11.wav", manyChannels), true },
        { "a pipe named like a WAV", pipe, false },
        { "a value of 1e8 (a decoder gone wrong)", f.write ("absurd_v13.wav", bufferOf (1, 1000, [] (int, int i) { return i == 500 ? 1.0e8f : 0.1f; })), false },
        { "a loud float file peaking at +20 dBFS", f.write ("loud_v14.wav", bufferOf (1, 1000, [] (int, int i) { return i == 500 ? 10.0f : 0.1f; })), true },
        { "an honest FLAC", f.writeBytes ("honest_v15.flac", flacBytes), true },
        { "a FLAC cut short", f.writeBytes ("cut_v16.flac", cutFlac), false },
        { "a FLAC with a damaged frame", f.writeBytes ("damaged_v17.flac", damagedFlac), false },
    };

    for (const auto& c : cases)
    {
        // Each file is loaded alone at 48 kHz, so one case's outcome cannot hide another's.
        const auto result = buildLayerSet ({ c.file }, 48000.0);
        EXPECT_EQ (result.has_value(), c.loads) << c.what;
        if (! result)
            continue;
        // ASSERT stops at the first non-finite sample instead of reporting every one of a long
        // buffer.
        for (const auto& bin : result->set->bins)
            for (const auto& layer : bin.layers)
                for (int ch = 0; ch < layer.buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < layer.buffer.getNumSamples(); ++i)
                        ASSERT_TRUE (std::isfinite (layer.buffer.getSample (ch, i))) << c.what;
    }

    // Among good files they only drop out.
    juce::Array<juce::File> all { good };
    // Starts at 1 for `good`, which loads on its own.
    int loadable = 1;
    for (const auto& c : cases)
    {
        all.add (c.file);
        loadable += c.loads ? 1 : 0;
    }
    // Mixing the good file with every case, the pipe included, must still succeed. It must keep
    // exactly the good file and the cases that load alone, so bad files only drop out and never
    // sink the whole load.
    const auto mixed = buildLayerSet (all, 48000.0);
    ASSERT_TRUE (mixed.has_value());
    EXPECT_EQ (mixed->selectedSampleFiles.size(), loadable);

    // The browser neither lists nor previews the pipe.
    EXPECT_FALSE (isSupportedSampleFile (pipe));
    // Neither the listing check nor the preview decoder may accept the pipe; the preview returns
    // nullptr.
    EXPECT_EQ (decodePreviewFile (pipe, 48000.0), nullptr);
}

namespace
{
    // `file` with one more chunk after its last: `claimedLength` in the header
    // (the payload's own size unless given), the form's length fixed to match.
    juce::MemoryBlock withChunk (const juce::File& file, const char* id, const juce::MemoryBlock& payload,
                                 int64_t claimedLength = -1)
    {
        // A file starting with "FORM" is AIFF, whose chunk sizes are big-endian; anything else is
        // treated as little-endian RIFF.
        auto bytes = bytesOf (file);
        const auto bigEndian = std::memcmp (bytes.getData(), "FORM", 4) == 0;
        // A negative claimedLength means the payload's real size. Passing 1000 with a 4-byte
        // payload makes the chunk claim 996 bytes past the file's end.
        const auto length = (uint32_t) (claimedLength < 0 ? (int64_t) payload.getSize() : claimedLength);
        // Writes v at byte offset `at` in the file's own byte order.
        const auto put32 = [bigEndian] (juce::MemoryBlock& b, size_t at, uint32_t v)
        {
            const auto ordered = bigEndian ? juce::ByteOrder::swapIfLittleEndian (v) : juce::ByteOrder::swapIfBigEndian (v);
            b.copyFrom (&ordered, (int) at, 4);
        };
        const auto at = bytes.getSize();
        // Grows by the 8-byte chunk header plus the payload. The true flag zero-fills the new
        // space before it is overwritten.
        bytes.setSize (at + 8 + payload.getSize(), true);
        bytes.copyFrom (id, (int) at, 4);
        put32 (bytes, at + 4, length);
        bytes.copyFrom (payload.getData(), (int) at + 8, payload.getSize());
        // Offset 4 holds the container size, which counts everything after the first 8 bytes.
        // Updating it keeps the container consistent, so only the new chunk's own length can lie.
        put32 (bytes, 4, (uint32_t) (bytes.getSize() - 8));
        return bytes;
    }

    juce::MemoryBlock bytesFrom (std::initializer_list<int> values)
    {
        juce::MemoryBlock b;
        // Each value must lie in 0..255 to survive as one byte; 0xff stays 0xff.
        for (auto v : values)
            b.append (&v, 1);   // the low byte on this little-endian machine
        return b;
    }

    bool contains (const juce::MemoryBlock& bytes, const char* id)
    {
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto* end = begin + bytes.getSize();
        // Finds the 4-byte id anywhere in the bytes, not only at chunk boundaries. That is enough
        // to confirm the writer emitted the chunk.
        return std::search (begin, end, id, id + 4) != end;
    }
}

// The framework reads cue points, loops, labels and comments before any
// sample, and trusts the sample size; a chunk or a field that lies must cost
// neither a hang nor seconds of work, and honest metadata must not cost the file.
TEST (BadSampleFiles, ChunksThatLieAreSkippedAndHonestMetadataLoads)
{
    SampleFolder f;
    const auto tone = bufferOf (1, 2000, [] (int, int i) { return 0.5f * std::sin ((float) i * 0.03f); });

    // Cue points, labels and a note in the key form the framework's writers take as metadata. The
    // asserts below confirm they became cue/LIST chunks in the WAV and MARK/COMT chunks in the
    // AIFF, so the honest cases really carry metadata.
    juce::StringPairArray markers;
    markers.set ("NumCuePoints", "2");
    markers.set ("Cue0Identifier", "1");  markers.set ("Cue0Offset", "100");
    markers.set ("Cue1Identifier", "2");  markers.set ("Cue1Offset", "900");
    markers.set ("NumCueLabels", "2");
    markers.set ("CueLabel0Identifier", "1");  markers.set ("CueLabel0Text", "attack");
    markers.set ("CueLabel1Identifier", "2");  markers.set ("CueLabel1Text", "tail");
    markers.set ("NumCueNotes", "1");
    markers.set ("CueNote0Identifier", "1");  markers.set ("CueNote0TimeStamp", "0");  markers.set ("CueNote0Text", "close mic");

    const auto markedWav = f.write ("marked.wav", tone, 48000.0, SampleFolder::Format::wav16, markers);
    const auto markedAiff = f.write ("marked.aif", tone, 48000.0, SampleFolder::Format::aiff, markers);
    const auto plainWav = f.write ("plain.wav", tone, 48000.0, SampleFolder::Format::wav16);
    const auto plainAiff = f.write ("plain.aif", tone, 48000.0, SampleFolder::Format::aiff);
    ASSERT_TRUE (contains (bytesOf (markedWav), "cue ") && contains (bytesOf (markedWav), "LIST"));
    ASSERT_TRUE (contains (bytesOf (markedAiff), "MARK") && contains (bytesOf (markedAiff), "COMT"));

    // The AIFF sample size (bits) sits 14 bytes into its COMM chunk.
    auto negativeBits = bytesOf (plainAiff);
    const auto* start = static_cast<char*> (negativeBits.getData());
    // The COMM id (4), its size (4), numChannels (2) and numSampleFrames (4) take 14 bytes.
    // Writing 0xff 0x10 there gives the big-endian signed 16-bit value -240.
    const auto comm = std::search (start, start + negativeBits.getSize(), "COMM", "COMM" + 4) - start;
    negativeBits[comm + 14] = (char) 0xff;
    negativeBits[comm + 15] = (char) 0x10;

    // "TAG" plus 125 zero bytes is a 128-byte ID3v1 tag. It sits after the last chunk and is not
    // counted in the RIFF size.
    auto id3Tail = bytesOf (plainWav);
    id3Tail.append ("TAG", 3);
    id3Tail.setSize (id3Tail.getSize() + 125, true);

    struct Case { const char* what; juce::File file; bool loads; };
    const Case cases[] = {
        { "a WAV with cue points and labels", markedWav, true },
        { "an AIFF with markers and comments", markedAiff, true },
        { "a WAV with an ID3 tag stuck after its chunks", f.writeBytes ("id3.wav", id3Tail), true },
        { "a WAV label list running past the end", f.writeBytes ("labels.wav", withChunk (plainWav, "LIST", bytesFrom ({ 'a', 'd', 't', 'l' }), 1000)), false },
        { "a WAV loop chunk claiming 4 GiB", f.writeBytes ("loops.wav", withChunk (plainWav, "smpl", juce::MemoryBlock (36, true), 0xfffffff0)), false },
        { "an AIFF claiming 65535 comments in 10 bytes",
          f.writeBytes ("comments.aif", withChunk (plainAiff, "COMT", bytesFrom ({ 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0 }))), false },
        { "an AIFF whose sample size is -240 bits", f.writeBytes ("bits.aif", negativeBits), false },
        { "an AIFF marker list running past the end",
          f.writeBytes ("markers.aif", withChunk (plainAiff, "MARK", bytesFrom ({ 0, 1, 0, 1, 0, 0, 0, 0 }), 5000)), false },
    };

    for (const auto& c : cases)
    {
        const auto result = buildLayerSet ({ c.file }, 48000.0);
        EXPECT_EQ (result.has_value(), c.loads) << c.what;
        if (result)
        {
            // A file that loads must keep all 2000 frames, so metadata neither cuts the audio nor
            // is read as samples.
            EXPECT_EQ (result->set->bins[0].layers[0].buffer.getNumSamples(), tone.getNumSamples()) << c.what;
        }
    }
}

TEST (BadSampleFiles, AnUnreadableFileIsSkipped)
{
    // Root can read a file with mode 0, so the refusal below could not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";

    SampleFolder f;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (p.loadSampleLayers ({ f.writeLevel ("keep.wav", 0.4f) }));
    const auto locked = f.writeLevel ("locked.wav", 0.4f);
    // Clearing every permission bit makes the open fail. The mode is restored at the end so the
    // folder can be cleaned up.
    locked.setReadOnly (true);
    ::chmod (locked.getFullPathName().toRawUTF8(), 0);
    // The failed load returns false and must leave the earlier selection, keep.wav's full path, in
    // place.
    EXPECT_FALSE (p.loadSampleLayers ({ locked }));
    EXPECT_EQ (p.selectedSampleFiles, juce::StringArray (f.folder.getChildFile ("keep.wav").getFullPathName()));
    ::chmod (locked.getFullPathName().toRawUTF8(), 0644);
}

TEST (BadSampleFiles, NonFiniteLayersNeverReachTheOutput)
{
    SampleFolder f;
    // Every third sample is NaN, the rest 0.5.
    auto poisoned = bufferOf (1, 2000, [] (int, int i) { return i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f; });
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    // The load is expected to succeed, so the processor holds this file; the test then requires
    // its output to stay finite anyway.
    ASSERT_TRUE (p.loadSampleLayers ({ f.write ("poison.wav", poisoned) }));
    // Both the cell preview request and the file preview aim the poisoned file at playback in the
    // blocks below.
    inboxOf (p).requestCellPreview (0, 0);
    p.previewSampleFile (f.folder.getChildFile ("poison.wav"));

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    // 20 blocks of 256 frames are 5120 frames, longer than the 2000-frame file, so output during
    // and after its playback is checked.
    for (int b = 0; b < 20; ++b)
    {
        block.clear();
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i)));
    }
}

// Inputs the fuzzer found (first byte: the extension, .wav .aif .flac .mp3).
TEST (BadSampleFiles, FuzzerFindingsLoadQuicklyOrNotAtAll)
{
    // Only files named sample-* in the fuzz regression folder are read.
    const auto findings = juce::File (VEMBRIK_SOURCE_DIR).getChildFile ("tests/fuzz/regressions")
                              .findChildFiles (juce::File::findFiles, false, "sample-*");
    // An empty folder would let the loop pass without testing anything.
    ASSERT_FALSE (findings.isEmpty());

    SampleFolder f;
    const char* const extensions[] = { ".wav", ".aif", ".flac", ".mp3" };
    for (const auto& finding : findings)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (finding.loadFileAsData (bytes));
        const auto* data = static_cast<const uint8_t*> (bytes.getData());
        // The first byte modulo 4 picks the extension and the rest becomes the file. For example,
        // a first byte of 6 gives 6 % 4 = 2, so ".flac".
        const auto file = f.writeBytes ("input" + juce::String (extensions[data[0] % 4]), juce::MemoryBlock (data + 1, bytes.getSize() - 1));
        const auto result = buildLayerSet ({ file }, 48000.0);
        if (! result)
            continue;
        for (const auto& bin : result->set->bins)
            for (const auto& layer : bin.layers)
            {
                // Decoded size is bounded by input size: at most 4096 samples across all channels
                // per input byte. A 100-byte input may decode to no more than 409600 samples, so a
                // lying header cannot buy a huge decode.
                EXPECT_LE ((juce::int64) layer.buffer.getNumSamples() * layer.buffer.getNumChannels(), (juce::int64) bytes.getSize() * 4096);
            }
    }
}
