/*
 * Reads and edits an Ardour 7 session file for the DAW test. placeRegion adds a source, a
 * whole-file region, a playlist region and a session range for one WAV. pluginState and
 * setPluginState read and replace the saved state of the plug-in on the "Drum" route. For LV2 that
 * state is the quoted base64 string in the plug-in's state.ttl. For VST3 it is the "Comp" chunk of
 * a base64 VST3 preset inside the processor's chunk element, which chunksOf parses and
 * withComponentState rebuilds. Each method re-reads the file from disk, so it sees whatever Ardour
 * saved last.
 */
#include "SessionFile.h"

namespace vembrik::testing
{

namespace
{
    // Ardour 7 keeps times as ticks of a superclock: 282 240 000 per second.
    constexpr int64_t ticksPerSecond = 282240000;

    // The value of an LV2 state's string property in Turtle: `<…:StateString> "…"`.
    // The framework writes it in its own base64 alphabet, which has no quote.
    juce::Range<int> stateStringIn (const juce::String& turtle)
    {
        // The key is found, then the opening quote after it; the value ends at the next quote. For
        // `x:StateString> "QUJD"` the range covers QUJD, and an empty value gives an empty range.
        const auto key = turtle.indexOf (":StateString> \"");
        if (key < 0)
            return {};
        const auto start = turtle.indexOfChar (key, '"') + 1;
        const auto end = turtle.indexOfChar (start, '"');
        return end > start ? juce::Range<int> (start, end) : juce::Range<int>();
    }

    // One chunk-list entry: its 4-character id and a copy of its bytes.
    struct PresetChunk
    {
        juce::String id;
        juce::MemoryBlock data;
    };

    // The 40 header bytes that withComponentState copies unchanged, then the 8-byte chunk-list
    // offset that is read at position 40: 48 bytes in all.
    constexpr size_t presetHeaderSize = 4 + 4 + 32 + 8;

    std::optional<std::vector<PresetChunk>> chunksOf (const juce::MemoryBlock& preset)
    {
        juce::MemoryInputStream in (preset, false);
        if (preset.getSize() < presetHeaderSize || juce::String (static_cast<const char*> (preset.getData()), 4) != "VST3")
            return {};
        in.setPosition (40);
        const auto listOffset = in.readInt64();
        // The offset must lie past the header and leave room for the "List" tag and the 4-byte
        // count.
        if (listOffset < (juce::int64) presetHeaderSize || listOffset + 8 > (juce::int64) preset.getSize())
            return {};
        in.setPosition (listOffset);
        char tag[4];
        in.read (tag, 4);
        if (juce::String (tag, 4) != "List")
            return {};

        std::vector<PresetChunk> chunks;
        // Each entry is a 4-byte id, a 64-bit offset and a 64-bit size. Reading stops at the
        // stated count or at the end of the stream, and any chunk reaching past the end fails the
        // whole parse.
        for (auto n = in.readInt(); n > 0 && ! in.isExhausted(); --n)
        {
            char id[4];
            in.read (id, 4);
            const auto offset = in.readInt64();
            const auto size = in.readInt64();
            if (offset < 0 || size < 0 || offset + size > (juce::int64) preset.getSize())
                return {};
            chunks.push_back ({ juce::String (id, 4), juce::MemoryBlock (static_cast<const char*> (preset.getData()) + offset, (size_t) size) });
        }
        return chunks;
    }
}

// The session file is <folder>/<folder name>.ardour, for example session/session.ardour.
SessionFile::SessionFile (juce::File f)
    : folder (std::move (f)), file (folder.getChildFile (folder.getFileName() + ".ardour"))
{
}

std::unique_ptr<juce::XmlElement> SessionFile::read() const
{
    return juce::XmlDocument::parse (file);
}

juce::XmlElement* SessionFile::pluginProcessor (juce::XmlElement& session) const
{
    if (session.getChildByName ("Routes") == nullptr)
        return nullptr;
    // Returns the first lv2 or vst3 processor on a route named "Drum"; all other routes and
    // processors are ignored.
    for (auto* route : session.getChildByName ("Routes")->getChildWithTagNameIterator ("Route"))
        if (route->getStringAttribute ("name") == "Drum")
            for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
                if (processor->getStringAttribute ("type") == "lv2" || processor->getStringAttribute ("type") == "vst3")
                    return processor;
    return nullptr;
}

juce::File SessionFile::lv2StateFile (const juce::XmlElement& processor) const
{
    const auto* lv2 = processor.getChildByName ("lv2");
    if (lv2 == nullptr || ! lv2->hasAttribute ("state-dir"))
        return {};
    // The state lives at plugins/<processor id>/<state-dir>/state.ttl under the session folder;
    // without state-dir an empty File is returned.
    return folder.getChildFile ("plugins").getChildFile (processor.getStringAttribute ("id"))
                 .getChildFile (lv2->getStringAttribute ("state-dir")).getChildFile ("state.ttl");
}

bool SessionFile::placeRegion (const juce::File& wav, int64_t lengthInSamples, double sampleRate)
{
    auto session = read();
    // A rate of 0 or below is rejected here, before it is used as a divisor.
    if (session == nullptr || sampleRate <= 0)
        return false;
    // All five sections must exist, because the code below dereferences each of them.
    for (const auto* section : { "Routes", "Playlists", "Sources", "Regions", "Locations" })
        if (session->getChildByName (section) == nullptr)
            return false;

    juce::XmlElement* playlist = nullptr;
    // The Drum route's audio-playlist attribute names its playlist by id; if several match, the
    // last one wins.
    for (auto* route : session->getChildByName ("Routes")->getChildWithTagNameIterator ("Route"))
        if (route->getStringAttribute ("name") == "Drum")
            for (auto* p : session->getChildByName ("Playlists")->getChildWithTagNameIterator ("Playlist"))
                if (p->getStringAttribute ("id") == route->getStringAttribute ("audio-playlist"))
                    playlist = p;
    if (playlist == nullptr)
        return false;

    const auto audioFiles = folder.getChildFile ("interchange").getChildFile (folder.getFileName()).getChildFile ("audiofiles");
    // The source below stores only the file name; the copy goes into the session's
    // interchange/<name>/audiofiles folder.
    if (! wav.copyFileTo (audioFiles.getChildFile (wav.getFileName())))
        return false;

    // New objects take the next ids of the session's own counter.
    auto nextId = session->getStringAttribute ("id-counter").getLargeIntValue();
    // The counter is pre-incremented: with id-counter 100, the source gets 101, the two regions
    // 102 and 103, the location 104, and 104 is written back.
    auto takeId = [&] { return juce::String (++nextId); };

    // Whole samples of the superclock: positions "a<ticks>", lengths
    // "a<ticks>@a<position>" (a length without its position does not load).
    const auto ticksPerSample = (int64_t) std::llround ((double) ticksPerSecond / sampleRate);
    const auto length = "a" + juce::String (lengthInSamples * ticksPerSample);

    auto* source = session->getChildByName ("Sources")->createNewChildElement ("Source");
    const auto sourceId = takeId();
    for (const auto& [key, value] : { std::pair<const char*, juce::String> { "name", wav.getFileName() }, { "type", "audio" }, { "flags", "" },
                                      { "id", sourceId }, { "channel", "0" }, { "origin", "" } })
        source->setAttribute (key, value);

    // The same region is built twice: once under Regions as the whole-file region, and once in the
    // playlist as the region that plays.
    auto region = [&] (juce::XmlElement& parent, bool wholeFile)
    {
        auto* r = parent.createNewChildElement ("Region");
        // No fades and no envelope: the region plays the file unchanged.
        for (const auto& [key, value] : { std::pair<const char*, juce::String> { "name", wav.getFileNameWithoutExtension() },
                                          { "id", takeId() }, { "type", "audio" }, { "position", "a0" }, { "start", "a0" },
                                          { "length", length + "@a0" }, { "whole-file", wholeFile ? "1" : "0" }, { "channels", "1" },
                                          { "source-0", sourceId }, { "master-source-0", sourceId }, { "muted", "0" }, { "opaque", "1" },
                                          { "fade-in-active", "0" }, { "fade-out-active", "0" }, { "envelope-active", "0" },
                                          { "scale-amplitude", "1" } })
            r->setAttribute (key, value);
    };
    region (*session->getChildByName ("Regions"), true);
    region (*playlist, false);

    // The session range runs from 0 to the region's length, so the two coincide.
    auto* range = session->getChildByName ("Locations")->createNewChildElement ("Location");
    for (const auto& [key, value] : { std::pair<const char*, juce::String> { "id", takeId() }, { "name", "session" }, { "start", "a0" },
                                      { "end", length }, { "flags", "IsSessionRange" }, { "locked", "0" }, { "timestamp", "0" } })
        range->setAttribute (key, value);

    // The last id used is stored back, so ids assigned later do not repeat those taken here.
    session->setAttribute ("id-counter", juce::String (nextId));
    return session->writeTo (file);
}

std::optional<juce::MemoryBlock> SessionFile::pluginState() const
{
    auto session = read();
    auto* processor = session != nullptr ? pluginProcessor (*session) : nullptr;
    if (processor == nullptr)
        return {};

    if (processor->getStringAttribute ("type") == "lv2")
    {
        const auto turtle = lv2StateFile (*processor).loadFileAsString();
        const auto range = stateStringIn (turtle);
        juce::MemoryBlock block;
        // The base64 between the quotes is decoded; a missing value or a failed decode gives no
        // state.
        if (range.isEmpty() || ! block.fromBase64Encoding (turtle.substring (range.getStart(), range.getEnd())))
            return {};
        return block;
    }

    const auto* chunk = processor->getChildByName ("vst3") != nullptr ? processor->getChildByName ("vst3")->getChildByName ("chunk") : nullptr;
    juce::MemoryOutputStream preset;
    // Surrounding whitespace in the chunk text is trimmed before decoding; the component state is
    // then taken from the decoded preset.
    if (chunk == nullptr || ! juce::Base64::convertFromBase64 (preset, chunk->getAllSubText().trim()))
        return {};
    return componentStateOf (preset.getMemoryBlock());
}

bool SessionFile::setPluginState (const juce::MemoryBlock& state)
{
    auto session = read();
    auto* processor = session != nullptr ? pluginProcessor (*session) : nullptr;
    if (processor == nullptr)
        return false;

    if (processor->getStringAttribute ("type") == "lv2")
    {
        const auto stateFile = lv2StateFile (*processor);
        const auto turtle = stateFile.loadFileAsString();
        const auto range = stateStringIn (turtle);
        // Only the quoted range is replaced, keeping the rest of the Turtle; with no value found,
        // nothing is written and the result is false.
        return ! range.isEmpty()
            && stateFile.replaceWithText (turtle.replaceSection (range.getStart(), range.getLength(), state.toBase64Encoding()));
    }

    auto* chunk = processor->getChildByName ("vst3") != nullptr ? processor->getChildByName ("vst3")->getChildByName ("chunk") : nullptr;
    juce::MemoryOutputStream preset;
    if (chunk == nullptr || ! juce::Base64::convertFromBase64 (preset, chunk->getAllSubText().trim()))
        return false;
    // The preset is rebuilt with the new component state, then re-encoded into the chunk's text
    // before the session is saved.
    const auto replaced = withComponentState (preset.getMemoryBlock(), state);
    if (! replaced)
        return false;
    chunk->deleteAllChildElements();
    chunk->addTextElement (juce::Base64::toBase64 (replaced->getData(), replaced->getSize()));
    return session->writeTo (file);
}

// Returns the first chunk whose id is "Comp"; a malformed preset yields nothing.
std::optional<juce::MemoryBlock> componentStateOf (const juce::MemoryBlock& preset)
{
    if (const auto chunks = chunksOf (preset))
        for (const auto& c : *chunks)
            if (c.id == "Comp")
                return c.data;
    return {};
}

std::optional<juce::MemoryBlock> withComponentState (const juce::MemoryBlock& preset, const juce::MemoryBlock& state)
{
    auto chunks = chunksOf (preset);
    if (! chunks)
        return {};
    const auto component = std::find_if (chunks->begin(), chunks->end(), [] (const PresetChunk& c) { return c.id == "Comp"; });
    if (component == chunks->end())
        return {};
    component->data = state;

    juce::MemoryOutputStream out;
    // The first 40 header bytes are copied verbatim; only the list offset after them changes.
    out.write (preset.getData(), presetHeaderSize - 8);
    // The list follows all chunk data: with chunks of 100 and 20 bytes, the data spans 48 to 168
    // and the list offset is 168.
    juce::int64 listOffset = presetHeaderSize;
    for (const auto& c : *chunks)
        listOffset += (juce::int64) c.data.getSize();
    out.writeInt64 (listOffset);

    std::vector<juce::int64> offsets;
    for (const auto& c : *chunks)
    {
        // Offsets are taken as each chunk is written, so they fit the new layout even when the
        // Comp chunk changed size.
        offsets.push_back ((juce::int64) out.getPosition());
        out << c.data;
    }
    out.write ("List", 4);
    out.writeInt ((int) chunks->size());
    for (size_t i = 0; i < chunks->size(); ++i)
    {
        out.write ((*chunks)[i].id.toRawUTF8(), 4);
        out.writeInt64 (offsets[i]);
        out.writeInt64 ((juce::int64) (*chunks)[i].data.getSize());
    }
    return out.getMemoryBlock();
}

} // namespace vembrik::testing
