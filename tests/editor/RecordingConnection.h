/*
 * Wraps a real EditorConnection and passes every call straight through to it. The one addition is
 * that each file handed to previewSampleFile is appended to the public `previews` list before the
 * call goes on. A test can then count or compare the previews the window asked for without
 * changing what the processor does. The wrapper holds only a reference, so the wrapped connection
 * must outlive it.
 */
#pragma once

#include "core/EditorConnection.h"

#include <vector>

namespace vembrik::test
{

// The processor's connection, passed through, with a record of every file
// the window asked to preview, so a test can tell one preview from two.
class RecordingConnection : public EditorConnection
{
public:
    // Keeps a reference, not a copy or ownership, so every forwarded call reaches the same
    // processor state the test inspects directly.
    explicit RecordingConnection (EditorConnection& processorConnection) : real (processorConnection) {}

    // Appended in call order and never cleared here, and repeats are kept, so one preview of a
    // file gives one entry and two give two. Tests empty it themselves between steps.
    std::vector<juce::File> previews;

    void previewSampleFile (const juce::File& file) override
    {
        // Recorded before forwarding, so the list matches the order of calls even if the real
        // connection reacts by calling back.
        previews.push_back (file);
        real.previewSampleFile (file);
    }

    // From here on, every override forwards unchanged and records nothing, so previews are the
    // only behaviour this wrapper adds.
    juce::AudioProcessorValueTreeState& getParameterTree() override              { return real.getParameterTree(); }
    bool hasParameter (const char* id) const override                            { return real.hasParameter (id); }
    float getPlainValue (const char* id) const override                          { return real.getPlainValue (id); }
    float getNormalisedValue (const char* id) const override                     { return real.getNormalisedValue (id); }
    int getChoiceCount (const char* id) const override                           { return real.getChoiceCount (id); }
    void beginGesture (const char* id) override                                  { real.beginGesture (id); }
    void endGesture (const char* id) override                                    { real.endGesture (id); }
    void setPlainValue (const char* id, float v, bool own) override              { real.setPlainValue (id, v, own); }
    void setNormalisedValue (const char* id, float v, bool own) override         { real.setNormalisedValue (id, v, own); }
    std::pair<int, int> getSampleMappingShape() const override                   { return real.getSampleMappingShape(); }
    int getSampleVariationCount (int bin) const override                         { return real.getSampleVariationCount (bin); }
    std::shared_ptr<const LayerSet> getCurrentLayerSet() const override          { return real.getCurrentLayerSet(); }
    void requestCellPreview (int bin, int row) override                          { real.requestCellPreview (bin, row); }
    bool loadSampleLayers (const juce::Array<juce::File>& files) override        { return real.loadSampleLayers (files); }
    void clearSampleLayers() override                                            { real.clearSampleLayers(); }
    juce::StringArray getSelectedSampleFiles() const override                    { return real.getSelectedSampleFiles(); }
    juce::String getLastDirectory() const override                               { return real.getLastDirectory(); }
    void setLastDirectory (const juce::String& folder) override                  { real.setLastDirectory (folder); }
    int copyTransientPreview (float* d, int capacity) const override             { return real.copyTransientPreview (d, capacity); }
    uint64_t getInstanceLinkId() const override                                  { return real.getInstanceLinkId(); }
    int getInstanceLinkSlot() const override                                     { return real.getInstanceLinkSlot(); }
    juce::String getInstanceLinkName() const override                            { return real.getInstanceLinkName(); }
    void setInstanceLinkName (const juce::String& name) override                 { real.setInstanceLinkName (name); }
    std::vector<uint64_t> getSelectedInstanceLinkIds() const override            { return real.getSelectedInstanceLinkIds(); }
    void setSelectedInstanceLinkIds (const std::vector<uint64_t>& ids) override  { real.setSelectedInstanceLinkIds (ids); }
    std::vector<InstanceLinkEndpoint> listLinkCandidates() const override        { return real.listLinkCandidates(); }
    int getSharedUiScalePreset() const override                                  { return real.getSharedUiScalePreset(); }
    void setUiScalePresetIndex (int index) override                              { real.setUiScalePresetIndex (index); }
    void editorOpened() override                                                 { real.editorOpened(); }
    void editorClosed() override                                                 { real.editorClosed(); }
    BlockPeaks getBlockPeaks() const override                                    { return real.getBlockPeaks(); }
    int drainAnalysis (ScopeColumn* d, int maxRecords) override                  { return real.drainAnalysis (d, maxRecords); }

private:
    // Bound at construction and never reseated, so all calls through this wrapper reach the one
    // connection it was built with.
    EditorConnection& real;
};

} // namespace vembrik::test
