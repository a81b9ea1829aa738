#pragma once

#include "core/Parameters.h"
#include "core/ProcessorEditorConnection.h"
#include "engine/EngineInbox.h"
#include "engine/TriggerEngine.h"
#include "link/InstanceLinkIdentity.h"
#include "samples/LayerSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace vembrik { struct ProcessorInternals; }

// The object a host creates for each instance: a thin adapter between the
// host and the engine pieces below it. The window reaches it only through
// `getEditorConnection`.
class NewProjectAudioProcessor : public juce::AudioProcessor
{
public:
    using SampleLayer = vembrik::SampleLayer;
    using LayerSet = vembrik::LayerSet;
    using PreviewBuffer = juce::AudioBuffer<float>;

    static constexpr int transientPreviewPoints = 256;

    // The window is built in a library above the processor's: whoever creates
    // a processor for a host hands it the function that opens one. Without it
    // the processor has no editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (juce::AudioProcessor&, vembrik::EditorConnection&);

    explicit NewProjectAudioProcessor (EditorFactory editorFactory = nullptr);
    ~NewProjectAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Sample library (message thread).

    // Decodes, sorts and publishes a new layer set; true when at least one
    // file loaded. On false nothing has changed.
    bool loadSampleLayers (const juce::Array<juce::File>& files);
    void previewSampleFile (const juce::File& file);
    static juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& source, double sourceRate, double targetRate);
    void clearSampleLayers();
    int getSampleVariationCount (int column) const;
    std::pair<int, int> getSampleMappingShape() const;

    // Interface scale (message thread): chooses a preset for the whole process
    // and remembers it in the user's settings file.
    void setUiScalePresetIndex (int index);
    static juce::File getUiSettingsFile();
    static std::atomic<int>& getSharedUiScalePresetIndex();

    // The published matrix; the empty pointer when nothing is loaded.
    std::shared_ptr<const LayerSet> getCurrentLayerSet() const { return inbox.currentLayerSet.load(); }

    // Publishes a completely built set (the loader's last step).
    void publishLayerSet (std::shared_ptr<const LayerSet> set);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    std::array<float, transientPreviewPoints> transientPreview {};
    std::atomic<int> transientPreviewSize { 0 };

    juce::StringArray selectedSampleFiles;
    juce::String lastDirectory;
    double currentSampleRate = 44100.0;

    int uiScalePresetIndex = 0;

    // This instance's place among the linked instances of the process.
    vembrik::InstanceLinkIdentity linkIdentity;

    //==============================================================================
    // Instance link (message thread).
    juce::String getInstanceLinkName() const                          { return linkIdentity.getInstanceLinkName(); }
    void setInstanceLinkName (const juce::String& name)               { linkIdentity.setInstanceLinkName (name); }
    std::vector<uint64_t> getSelectedInstanceLinkIds() const          { return linkIdentity.getSelectedInstanceLinkIds(); }
    void setSelectedInstanceLinkIds (const std::vector<uint64_t>& ids) { linkIdentity.setSelectedInstanceLinkIds (ids); }
    uint64_t getInstanceLinkId() const noexcept                       { return linkIdentity.getInstanceLinkId(); }
    int getInstanceLinkSlot() const noexcept                          { return linkIdentity.getInstanceLinkSlot(); }

    //==============================================================================
    // The window's door: everything an editor may use of this processor.
    vembrik::EditorConnection& getEditorConnection() noexcept         { return editorConnection; }

private:
    static BusesProperties makeBuses();

    const EditorFactory editorFactory;

    // Tests and offline tools look inside through ProcessorInternals.
    friend struct vembrik::ProcessorInternals;

    // The current layer set, the preview buffer, and the flags and requests the
    // audio thread consumes.
    vembrik::EngineInbox inbox;
    vembrik::TriggerEngine engine;
    vembrik::ProcessorEditorConnection editorConnection;

    // Overlapping loads (a host preparing on another thread while the user
    // loads files) run one after the other.
    std::mutex loadLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProjectAudioProcessor)
};
