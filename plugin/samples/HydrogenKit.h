#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vembrik
{

// One sample of a kit instrument: the velocities it answers (0…1) and the
// gain the kit gives it.
struct KitLayer
{
    juce::File file;
    float minVelocity = 0.0f, maxVelocity = 1.0f;
    float gain = 1.0f;
};

struct KitInstrument
{
    juce::String name;
    std::vector<KitLayer> layers;       // softest first; equal ranges keep the file's order
};

struct HydrogenKit
{
    juce::String name;
    std::vector<KitInstrument> instruments;     // in the file's order; only those with a sample
};

// Reads a Hydrogen `drumkit.xml`: with or without its XML namespace, the
// instruments' `<layer>` lists (also inside `<instrumentComponent>`), and the
// oldest form, one `<filename>` per instrument. Sample paths are taken from
// the kit's folder. nullopt, with one line in `error`, for a file that is
// not such a kit; a layer whose file does not exist is left out.
std::optional<HydrogenKit> readHydrogenKit (const juce::File& drumkitXml, juce::String& error);

// The instrument whose name equals `name`, ignoring case; nullptr if none.
const KitInstrument* findInstrument (const HydrogenKit& kit, const juce::String& name);

} // namespace vembrik
