/*
 * Implements the processor, which builds the parameter tree, the engine and the editor connection
 * and passes data to the audio thread through `inbox`. `inbox` is a set of atomic fields the
 * engine reads at its next block. Message-thread calls replace the layer set, post previews and
 * raise reset or stop flags. `processBlock` only gathers the host position and the channel counts
 * and passes the buffer to the engine. Loading samples holds `loadLock`, `prepareToPlay` reloads
 * the chosen files at the new rate, and the interface scale preset is shared by every instance in
 * the process.
 */
#include "core/PluginProcessor.h"

#include "core/UiSettings.h"
#include "samples/LayerLoader.h"
#include "samples/Resampler.h"
#include "samples/SampleFiles.h"

juce::AudioProcessor::BusesProperties NewProjectAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::mono(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// The engine is handed the tree's raw values, while the connection gets the tree, the engine and
// `inbox`.
NewProjectAudioProcessor::NewProjectAudioProcessor (EditorFactory makeEditor)
    : AudioProcessor (makeBuses()),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), vembrik::createParameterLayout()),
      editorFactory (makeEditor),
      engine (vembrik::engineParametersOf (parameters), inbox, linkIdentity),
      editorConnection (*this, parameters, engine, inbox)
{
    // The latency reported here comes from the engine's history length; `prepareToPlay` replaces
    // it with what `prepare` returns.
    setLatencySamples (engine.getHistoryLength());

    // The interface scale is a per-user preference; a new instance brings the
    // whole process to the stored one (0 without a file).
    uiScalePresetIndex = vembrik::UiSettings::readPreset (uiScalePresetIndex);
    getSharedUiScalePresetIndex().store (uiScalePresetIndex);
}

NewProjectAudioProcessor::~NewProjectAudioProcessor() = default;

const juce::String NewProjectAudioProcessor::getName() const  { return "Vembrik"; }

void NewProjectAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
    // The engine is prepared with the main input's channel count, and its return value becomes the
    // latency reported to the host.
    setLatencySamples (engine.prepare (sampleRate, getChannelCountOfBus (true, 0)));

    // Every layer is decoded again and converted to the new rate.
    if (! selectedSampleFiles.isEmpty())
    {
        // The stored paths are turned back into files. If none of them load, `loadSampleLayers`
        // returns false and the previous set stays.
        juce::Array<juce::File> files;
        for (const auto& path : selectedSampleFiles)
            files.add (juce::File (path));
        loadSampleLayers (files);
    }
}

void NewProjectAudioProcessor::releaseResources() {}

void NewProjectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Without a time in samples, `transport` keeps its defaults and `hasPosition` stays false.
    vembrik::HostTransport transport;
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto samples = position->getTimeInSamples())
            {
                transport.hasPosition = true;
                transport.timeInSamples = *samples;
                transport.isPlaying = position->getIsPlaying();
            }

    vembrik::BlockLayout layout;
    layout.mainInputChannels = getChannelCountOfBus (true, 0);
    // The key channel count is 0 when the host gives only one input bus.
    layout.keyChannels = getBusCount (true) > 1 ? getChannelCountOfBus (true, 1) : 0;
    layout.outputChannels = getTotalNumOutputChannels();

    engine.process (buffer, layout, transport);
}

double NewProjectAudioProcessor::getTailLengthSeconds() const   { return 0.0; }
bool NewProjectAudioProcessor::acceptsMidi() const              { return false; }
bool NewProjectAudioProcessor::producesMidi() const             { return false; }
bool NewProjectAudioProcessor::isMidiEffect() const             { return false; }

juce::AudioProcessorEditor* NewProjectAudioProcessor::createEditor()
{
    // Without a factory there is no window, and `hasEditor` reports false. The factory receives
    // both the processor and the connection.
    return editorFactory != nullptr ? editorFactory (*this, editorConnection) : nullptr;
}

bool NewProjectAudioProcessor::hasEditor() const                { return editorFactory != nullptr; }
int NewProjectAudioProcessor::getNumPrograms()                  { return 1; }
int NewProjectAudioProcessor::getCurrentProgram()               { return 0; }
void NewProjectAudioProcessor::setCurrentProgram (int)          {}
const juce::String NewProjectAudioProcessor::getProgramName (int) { return {}; }
void NewProjectAudioProcessor::changeProgramName (int, const juce::String&) {}

bool NewProjectAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The accepted layouts have a stereo output, a main input of at least one channel, and a
    // sidechain that is mono, stereo or disabled. For example, a mono input with a 5.1 sidechain
    // is rejected.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.getMainInputChannelSet().size() < 1)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto sidechain = layouts.getChannelSet (true, 1);
        if (! sidechain.isDisabled()
            && sidechain != juce::AudioChannelSet::mono()
            && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }

    return true;
}

//==============================================================================
void NewProjectAudioProcessor::publishLayerSet (std::shared_ptr<const LayerSet> set)
{
    // Unlike `loadSampleLayers`, this leaves the overview, the file list and any pending cell
    // audition untouched.
    inbox.currentLayerSet.store (std::move (set));
    inbox.roundRobinResetRequest.store (true);
    inbox.stopVoicesRequest.store (true);
}

bool NewProjectAudioProcessor::loadSampleLayers (const juce::Array<juce::File>& files)
{
    const std::lock_guard<std::mutex> guard (loadLock);

    // The set is built at `currentSampleRate`. On failure nothing shared is touched.
    auto result = vembrik::buildLayerSet (files, currentSampleRate);
    if (! result)
        return false;

    // Published in this order: the overview, the file list, the round-robin
    // reset, the set, the folder, and last the request to stop the voices.
    std::copy (result->transientPreview.begin(), result->transientPreview.end(), transientPreview.begin());
    transientPreviewSize.store (transientPreviewPoints);
    selectedSampleFiles = result->selectedSampleFiles;
    // A pending cell audition is dropped before the new set appears, because it names a cell of
    // the old matrix.
    inbox.cellPreviewPending.store (false);
    inbox.roundRobinResetRequest.store (true);
    inbox.currentLayerSet.store (std::move (result->set));

    if (! selectedSampleFiles.isEmpty())
    {
        // The last folder follows the first file's parent only while that folder exists. If it
        // does not, the previous folder is kept.
        const auto folder = juce::File (selectedSampleFiles[0]).getParentDirectory();
        if (folder.isDirectory())
            lastDirectory = folder.getFullPathName();
    }

    inbox.stopVoicesRequest.store (true);
    return true;
}

void NewProjectAudioProcessor::previewSampleFile (const juce::File& file)
{
    // When decoding fails, nothing is posted, and any preview already pending stays as it is.
    if (auto buffer = vembrik::decodePreviewFile (file, currentSampleRate))
    {
        // The buffer is stored before the flag is raised, so the audio thread that sees the flag
        // finds the new buffer.
        inbox.previewBuffer.store (std::move (buffer));
        inbox.previewPending.store (true);
    }
}

juce::AudioBuffer<float> NewProjectAudioProcessor::resampleBuffer (const juce::AudioBuffer<float>& source, double sourceRate, double targetRate)
{
    return vembrik::resampleBuffer (source, sourceRate, targetRate);
}

void NewProjectAudioProcessor::clearSampleLayers()
{
    selectedSampleFiles.clear();
    inbox.currentLayerSet.exchange (nullptr);

    // Round-robin and the cell request belong to the audio thread: hand the
    // resets over by flags it consumes at its next block.
    inbox.cellPreviewPending.store (false);
    inbox.roundRobinResetRequest.store (true);

    transientPreviewSize.store (0);
    transientPreview.fill (0.0f);

    // Clearing also stops a file preview, which loading does not do.
    inbox.stopPreviewRequest.store (true);
    inbox.stopVoicesRequest.store (true);
}

int NewProjectAudioProcessor::getSampleVariationCount (int column) const
{
    const auto set = inbox.currentLayerSet.load();
    // These reads take one snapshot of the set. With nothing loaded they give 0, and the shape
    // below gives (0, 0).
    return set != nullptr ? set->variationCount (column) : 0;
}

std::pair<int, int> NewProjectAudioProcessor::getSampleMappingShape() const
{
    const auto set = inbox.currentLayerSet.load();
    return set != nullptr ? set->mappingShape() : std::pair<int, int> { 0, 0 };
}

//==============================================================================
juce::File NewProjectAudioProcessor::getUiSettingsFile()    { return vembrik::UiSettings::getUiSettingsFile(); }

std::atomic<int>& NewProjectAudioProcessor::getSharedUiScalePresetIndex()
{
    return vembrik::UiSettings::getSharedUiScalePresetIndex();
}

void NewProjectAudioProcessor::setUiScalePresetIndex (int index)
{
    // The index is limited first. Nothing is stored or written when both the shared preset and
    // this instance's preset already match, so repeated calls do not rewrite the settings file.
    index = vembrik::UiSettings::limitPreset (index);
    auto& shared = getSharedUiScalePresetIndex();
    if (vembrik::UiSettings::limitPreset (shared.load()) == index && uiScalePresetIndex == index)
        return;

    uiScalePresetIndex = index;
    // The shared store lets every instance in the process see the new preset, and `writePreset`
    // keeps it for instances created later, which read it in the constructor.
    shared.store (index);
    vembrik::UiSettings::writePreset (index);
}
