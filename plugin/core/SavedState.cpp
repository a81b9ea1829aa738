// The state block a host keeps with its project: the parameter tree as XML
// with the sample files, the browser folder, the link identity and selection
// and the interface scale on its root, in the framework's binary wrapper.
#include "core/PluginProcessor.h"
#include "core/UiSettings.h"
#include "core/XmlGuard.h"

#include <algorithm>
#include <optional>

namespace
{
    namespace Keys
    {
        const juce::Identifier selectedSampleFiles ("selectedSampleFiles");
        const juce::Identifier selectedSampleFile ("selectedSampleFile");   // earlier versions' single file; read, never written
        const juce::Identifier lastDirectory ("lastDirectory");
        const juce::Identifier instanceLinkId ("instanceLinkId");
        const juce::Identifier instanceLinkName ("instanceLinkName");
        const juce::Identifier uiScalePreset ("uiScalePreset");
        const juce::Identifier selectedInstanceLinkIds ("selectedInstanceLinkIds");
    }

    juce::String hex (uint64_t id)
    {
        return juce::String::toHexString ((juce::int64) id).toUpperCase();
    }

    // The framework's wrapper read back: "VC2!", the text's length, the text.
    // The text must be well-formed UTF-8 up to its end or its first zero byte:
    // the XML parser reads a broken multi-byte sequence past the end of its
    // copy (a crafted block would make it read freed or foreign memory).
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        constexpr uint32_t magic = 0x21324356;   // "VC2!" read as little-endian
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return nullptr;

        const auto statedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (statedLength <= 0)
            return nullptr;

        const auto* text = static_cast<const char*> (data) + 8;
        const auto available = std::min (sizeInBytes - 8, statedLength);
        const auto length = (int) (std::find (text, text + available, '\0') - text);
        if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, length))
            return nullptr;

        // The XML parser loops forever on a processing instruction inside an
        // element that text follows; the states we write hold none after the
        // declaration (text and attributes escape every '<').
        const auto xml = juce::String::fromUTF8 (text, length);
        auto body = xml.trimStart();
        if (body.startsWith ("<?"))
            body = body.fromFirstOccurrenceOf ("?>", false, false);
        if (body.contains ("<?") || ! vembrik::isWithinXmlLimits (xml))
            return nullptr;

        return juce::parseXML (xml);
    }

    // An existing file, not a folder, named by an absolute path.
    std::optional<juce::File> existingFile (const juce::String& path)
    {
        const auto trimmed = path.trim();
        if (trimmed.isEmpty() || ! juce::File::isAbsolutePath (trimmed))
            return std::nullopt;
        const juce::File file (trimmed);
        if (! file.existsAsFile())
            return std::nullopt;
        return file;
    }
}

void NewProjectAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    state.setProperty (Keys::selectedSampleFiles, selectedSampleFiles.joinIntoString ("\n"), nullptr);
    state.setProperty (Keys::lastDirectory, lastDirectory, nullptr);
    state.setProperty (Keys::instanceLinkId, hex (getInstanceLinkId()), nullptr);
    state.setProperty (Keys::instanceLinkName, getInstanceLinkName(), nullptr);
    state.setProperty (Keys::uiScalePreset, vembrik::UiSettings::limitPreset (getSharedUiScalePresetIndex().load()), nullptr);

    juce::StringArray selection;
    for (auto id : getSelectedInstanceLinkIds())
        selection.add (hex (id));
    state.setProperty (Keys::selectedInstanceLinkIds, selection.joinIntoString (","), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void NewProjectAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    // Stored values are read with our number reader before the framework sees
    // them: its own overflows its integers on an absurd exponent.
    static const juce::Identifier valueKey ("value");
    for (auto child : tree)
        if (child.hasProperty (valueKey) && child.getProperty (valueKey).isString())
            child.setProperty (valueKey, vembrik::readLeadingNumber (child.getProperty (valueKey).toString()), nullptr);

    auto text = [&tree] (const juce::Identifier& key) { return tree.getProperty (key).toString(); };

    // The older single-file key is read here and nowhere else: carried on in
    // the tree, the next save would hand it to every later restore, and a
    // sample the user replaced or cleared would come back.
    const auto olderFile = text (Keys::selectedSampleFile);
    tree.removeProperty (Keys::selectedSampleFile, nullptr);

    parameters.replaceState (tree);

    const auto files = text (Keys::selectedSampleFiles);
    const auto folder = text (Keys::lastDirectory);
    const auto idText = text (Keys::instanceLinkId).trim();
    const auto name = text (Keys::instanceLinkName);
    const auto selectionText = text (Keys::selectedInstanceLinkIds);
    const auto preset = vembrik::UiSettings::presetFromText (text (Keys::uiScalePreset), getSharedUiScalePresetIndex().load());

    // The identifier comes back, unless another live instance holds it (a
    // duplicated track): then this copy gets an identifier of its own.
    const auto restored = linkIdentity.adoptRestoredInstanceLinkId (vembrik::parseInstanceLinkId (idText), name);
    setInstanceLinkName (restored.nameToRestore);

    setUiScalePresetIndex (preset);

    std::vector<uint64_t> selection;
    for (const auto& piece : juce::StringArray::fromTokens (selectionText, ",", {}))
        if (piece.trim().isNotEmpty())
            if (const auto id = vembrik::parseInstanceLinkId (piece.trim()); id != 0)
                selection.push_back (id);
    setSelectedInstanceLinkIds (selection);

    if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder.trim()))
        lastDirectory = juce::File (folder.trim()).getFullPathName();

    // A list decides alone, even when none of its files exists any more: then
    // nothing loads and the samples loaded before stay. Only a block without
    // a list (an earlier version's) falls back to its one file.
    const auto listed = files.isNotEmpty() ? juce::StringArray::fromLines (files) : juce::StringArray (olderFile);

    juce::Array<juce::File> toLoad;
    for (const auto& path : listed)
        if (auto file = existingFile (path))
            toLoad.add (*file);

    if (! toLoad.isEmpty())
        loadSampleLayers (toLoad);
}
