#pragma once

#include "engine/AnalysisFeed.h"
#include "link/SharedInstanceLinkBus.h"
#include "samples/LayerSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vembrik
{

// Everything the window may ask of the processor and tell it, and nothing
// more: the window holds this and no processor. All calls are made on the
// message thread. The processor owns the implementation
// (`NewProjectAudioProcessor::getEditorConnection`).
class EditorConnection
{
public:
    virtual ~EditorConnection() = default;

    //==============================================================================
    // Parameters, by identifier (`ParameterIds`, engine/ParameterTable.h).
    // Unknown identifiers read as 0 and are ignored.
    virtual juce::AudioProcessorValueTreeState& getParameterTree() = 0;   // for the framework's attachments
    virtual bool hasParameter (const char* id) const = 0;
    virtual float getPlainValue (const char* id) const = 0;
    virtual float getNormalisedValue (const char* id) const = 0;
    virtual int getChoiceCount (const char* id) const = 0;                // 0 when not a choice
    // A drag: one gesture around many value changes. A second begin for a
    // parameter already in a gesture, or an end without one, is ignored; the
    // last window closing ends the gestures still open.
    virtual void beginGesture (const char* id) = 0;
    virtual void endGesture (const char* id) = 0;
    // Sets the value and notifies the host. With `ownGesture` the change is
    // wrapped in a gesture of its own (a click), unless one is open already;
    // without it the caller holds one around a drag.
    virtual void setPlainValue (const char* id, float plainValue, bool ownGesture = false) = 0;
    virtual void setNormalisedValue (const char* id, float normalisedValue, bool ownGesture = false) = 0;

    //==============================================================================
    // Samples
    virtual std::pair<int, int> getSampleMappingShape() const = 0;        // (columns, rows); (0, 0) when empty
    virtual int getSampleVariationCount (int bin) const = 0;
    // The loaded matrix for painting; empty when nothing is loaded. A pointer
    // other than the one the window last saw means the samples changed.
    virtual std::shared_ptr<const LayerSet> getCurrentLayerSet() const = 0;
    // Posts the one-slot audition request the audio thread serves at its next block.
    virtual void requestCellPreview (int bin, int row) = 0;
    // True when at least one file loaded; on false nothing changed.
    virtual bool loadSampleLayers (const juce::Array<juce::File>& files) = 0;
    virtual void clearSampleLayers() = 0;
    virtual void previewSampleFile (const juce::File& file) = 0;
    virtual juce::StringArray getSelectedSampleFiles() const = 0;         // full paths in matrix order
    virtual juce::String getLastDirectory() const = 0;
    virtual void setLastDirectory (const juce::String& folder) = 0;
    // Copies the loaded set's transient overview; returns its point count (0…capacity).
    virtual int copyTransientPreview (float* destination, int capacity) const = 0;

    //==============================================================================
    // Instance link
    virtual uint64_t getInstanceLinkId() const = 0;
    virtual int getInstanceLinkSlot() const = 0;                          // -1 without a bus slot
    virtual juce::String getInstanceLinkName() const = 0;
    virtual void setInstanceLinkName (const juce::String& name) = 0;
    virtual std::vector<uint64_t> getSelectedInstanceLinkIds() const = 0;
    virtual void setSelectedInstanceLinkIds (const std::vector<uint64_t>& ids) = 0;
    // The other live instances on the link bus, in slot order.
    virtual std::vector<InstanceLinkEndpoint> listLinkCandidates() const = 0;

    //==============================================================================
    // Interface scale
    virtual int getSharedUiScalePreset() const = 0;                       // the process-wide preset, 0…2
    virtual void setUiScalePresetIndex (int index) = 0;                   // for every instance, remembered

    //==============================================================================
    // Analysis feed: the audio thread writes it while at least one window is
    // open, so every window reports its opening and closing once.
    virtual void editorOpened() = 0;
    virtual void editorClosed() = 0;
    struct BlockPeaks { float input = 0.0f, output = 0.0f; };
    virtual BlockPeaks getBlockPeaks() const = 0;                         // of the last block with a window open
    // Copies up to `maxRecords` new records, oldest first; returns how many.
    virtual int drainAnalysis (ScopeColumn* destination, int maxRecords) = 0;
};

} // namespace vembrik
