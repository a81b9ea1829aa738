/*
 * Declares the concrete editor door over one processor, its parameter tree, its engine and its
 * inbox. All four are held by reference, so they must outlive the connection. Parameter calls take
 * a string id and resolve it through the parameter table to a fixed slot; all other calls forward.
 */
#pragma once

#include "core/EditorConnection.h"
#include "engine/ParameterTable.h"

#include <array>

class NewProjectAudioProcessor;

namespace vembrik
{

class TriggerEngine;
struct EngineInbox;

// The processor's side of the window's door: the processor's own operations,
// the engine's analysis feed and the audition request, and the parameter
// gestures the window has open.
class ProcessorEditorConnection final : public EditorConnection
{
public:
    ProcessorEditorConnection (NewProjectAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                               TriggerEngine& engine, EngineInbox& inbox);

    juce::AudioProcessorValueTreeState& getParameterTree() override      { return tree; }
    bool hasParameter (const char* id) const override;
    float getPlainValue (const char* id) const override;
    float getNormalisedValue (const char* id) const override;
    int getChoiceCount (const char* id) const override;
    void beginGesture (const char* id) override;
    void endGesture (const char* id) override;
    void setPlainValue (const char* id, float plainValue, bool ownGesture) override;
    void setNormalisedValue (const char* id, float normalisedValue, bool ownGesture) override;

    std::pair<int, int> getSampleMappingShape() const override;
    int getSampleVariationCount (int bin) const override;
    std::shared_ptr<const LayerSet> getCurrentLayerSet() const override;
    void requestCellPreview (int bin, int row) override;
    bool loadSampleLayers (const juce::Array<juce::File>& files) override;
    void clearSampleLayers() override;
    void previewSampleFile (const juce::File& file) override;
    juce::StringArray getSelectedSampleFiles() const override;
    juce::String getLastDirectory() const override;
    void setLastDirectory (const juce::String& folder) override;
    int copyTransientPreview (float* destination, int capacity) const override;

    uint64_t getInstanceLinkId() const override;
    int getInstanceLinkSlot() const override;
    juce::String getInstanceLinkName() const override;
    void setInstanceLinkName (const juce::String& name) override;
    std::vector<uint64_t> getSelectedInstanceLinkIds() const override;
    void setSelectedInstanceLinkIds (const std::vector<uint64_t>& ids) override;
    std::vector<InstanceLinkEndpoint> listLinkCandidates() const override;

    int getSharedUiScalePreset() const override;
    void setUiScalePresetIndex (int index) override;

    void editorOpened() override;
    void editorClosed() override;
    BlockPeaks getBlockPeaks() const override;
    int drainAnalysis (ScopeColumn* destination, int maxRecords) override;

private:
    // The parameter and its place in the table; nullptr and -1 when unknown.
    juce::RangedAudioParameter* find (const char* id) const noexcept;
    int indexOf (const char* id) const noexcept;
    // Writes one normalised value, opening and closing a gesture around it only when asked and
    // when none is already open.
    void changeInGesture (const char* id, float normalisedValue, bool ownGesture);

    // These references are bound once in the constructor. The processor declares its tree, inbox
    // and engine before this connection, so they exist when it is built.
    NewProjectAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    TriggerEngine& engine;
    EngineInbox& inbox;

    // Holds one cached pointer per table entry, filled once by the constructor. A slot stays
    // nullptr when the tree has no parameter with that id.
    std::array<juce::RangedAudioParameter*, (size_t) parameterCount> parameters {};
    // Records, for each parameter, whether the window side has begun a host gesture and not yet
    // ended it; this keeps begin and end calls paired.
    std::array<bool, (size_t) parameterCount> gestureOpen {};
};

} // namespace vembrik
