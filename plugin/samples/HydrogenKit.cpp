/*
 * Reads a Hydrogen drum-kit XML file into instruments whose sample layers carry velocity ranges
 * and gains, with each sample path resolved against the kit file's folder. readHydrogenKit rejects
 * missing, oversized, unparsable or wrongly rooted files, then walks the instrument list and hands
 * every layer element it finds to addLayer. addLayer reads the filename, min, max and gain
 * children through the childText and childNumber helpers and drops layers whose file is absent.
 * Tags are always compared by local name, so the same strings match namespaced and plain kits.
 * findInstrument then looks an instrument up by name.
 */
#include "HydrogenKit.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

namespace
{
    // A drumkit.xml of a hundred instruments is a few hundred kilobytes.
    constexpr juce::int64 largestKitFileBytes = 8 * 1024 * 1024;

    // Comparing local names lets a kit with an XML namespace match the same tag strings as one
    // without.
    juce::String tagOf (const juce::XmlElement& e)      { return e.getTagNameWithoutNamespace(); }

    const juce::XmlElement* childNamed (const juce::XmlElement& parent, const char* tag)
    {
        // Only the first child with the tag is returned; later duplicates are ignored.
        for (auto* c : parent.getChildIterator())
            if (tagOf (*c) == tag)
                return c;
        return nullptr;
    }

    juce::String childText (const juce::XmlElement& parent, const char* tag)
    {
        const auto* c = childNamed (parent, tag);
        return c != nullptr ? c->getAllSubText().trim() : juce::String();
    }

    float childNumber (const juce::XmlElement& parent, const char* tag, float fallback)
    {
        const auto text = childText (parent, tag);
        if (text.isEmpty())
            return fallback;
        // Only missing or empty text and a non-finite result fall back; any other text is taken as
        // getFloatValue reads it.
        const auto value = text.getFloatValue();
        return std::isfinite (value) ? value : fallback;
    }

    void addLayer (std::vector<KitLayer>& layers, const juce::File& folder, const juce::XmlElement& layer)
    {
        const auto name = childText (layer, "filename");
        if (name.isEmpty())
            return;
        const auto file = folder.getChildFile (name);
        if (! file.existsAsFile())
            return;
        // Velocities are clamped to 0…1 and gain only from below. For example, min 1.4, max -0.2
        // and gain -3 become 1, 0 and 0, and the swap below turns the range into 0…1.
        KitLayer l { file, std::clamp (childNumber (layer, "min", 0.0f), 0.0f, 1.0f),
                     std::clamp (childNumber (layer, "max", 1.0f), 0.0f, 1.0f), std::max (childNumber (layer, "gain", 1.0f), 0.0f) };
        if (l.maxVelocity < l.minVelocity)
            std::swap (l.minVelocity, l.maxVelocity);
        layers.push_back (l);
    }
}

std::optional<HydrogenKit> readHydrogenKit (const juce::File& drumkitXml, juce::String& error)
{
    if (! drumkitXml.existsAsFile())
    {
        error = "no such file: " + drumkitXml.getFullPathName();
        return std::nullopt;
    }
    // The size is checked before parsing, so an oversized file is never read into memory.
    if (drumkitXml.getSize() > largestKitFileBytes)
    {
        error = "too large for a drum kit: " + drumkitXml.getFullPathName();
        return std::nullopt;
    }

    const auto root = juce::XmlDocument::parse (drumkitXml);
    // parse gives nullptr for malformed XML, which falls into the same error as a wrong root tag.
    if (root == nullptr || tagOf (*root) != "drumkit_info")
    {
        error = "not a Hydrogen drum kit: " + drumkitXml.getFullPathName();
        return std::nullopt;
    }

    HydrogenKit kit;
    kit.name = childText (*root, "name");
    const auto folder = drumkitXml.getParentDirectory();
    const auto* list = childNamed (*root, "instrumentList");
    // A kit without an instrumentList runs no iterations and ends in the "no instrument" error
    // below.
    for (auto* instrument = list != nullptr ? list->getFirstChildElement() : nullptr; instrument != nullptr;
         instrument = instrument->getNextElement())
    {
        if (tagOf (*instrument) != "instrument")
            continue;

        KitInstrument i { childText (*instrument, "name"), {} };
        // Direct layers and layers inside each instrumentComponent are collected together, in
        // document order.
        for (auto* c : instrument->getChildIterator())
        {
            if (tagOf (*c) == "layer")
                addLayer (i.layers, folder, *c);
            else if (tagOf (*c) == "instrumentComponent")
                for (auto* l : c->getChildIterator())
                    if (tagOf (*l) == "layer")
                        addLayer (i.layers, folder, *l);
        }
        // Used only when neither layer form produced an existing file; the instrument's own
        // filename, min, max and gain children are then read as one layer.
        if (i.layers.empty())
            addLayer (i.layers, folder, *instrument);   // the oldest form: the file on the instrument itself

        // For example, ranges 0.5–1, 0–0.5 and 0–0.3 come out as 0–0.3, 0–0.5, 0.5–1; the stable
        // sort keeps identical ranges in file order.
        std::stable_sort (i.layers.begin(), i.layers.end(), [] (const KitLayer& a, const KitLayer& b)
        {
            return a.minVelocity != b.minVelocity ? a.minVelocity < b.minVelocity : a.maxVelocity < b.maxVelocity;
        });
        // Instruments without any existing sample are dropped, so list positions need not match
        // the file's instrument positions.
        if (! i.layers.empty())
            kit.instruments.push_back (std::move (i));
    }

    if (kit.instruments.empty())
    {
        error = "no instrument with a sample in " + drumkitXml.getFullPathName();
        return std::nullopt;
    }
    return kit;
}

const KitInstrument* findInstrument (const HydrogenKit& kit, const juce::String& name)
{
    // The first instrument with a matching name wins; the pointer is valid only while the kit and
    // its instruments vector stay unchanged.
    for (const auto& i : kit.instruments)
        if (i.name.equalsIgnoreCase (name))
            return &i;
    return nullptr;
}

} // namespace vembrik
