#include "core/PluginProcessor.h"

juce::AudioProcessor::BusesProperties NewProjectAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::mono(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

NewProjectAudioProcessor::NewProjectAudioProcessor()
    : AudioProcessor (makeBuses()),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), vembrik::createParameterLayout())
{
}

NewProjectAudioProcessor::~NewProjectAudioProcessor() = default;

const juce::String NewProjectAudioProcessor::getName() const  { return "Vembrik"; }

void NewProjectAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
}

void NewProjectAudioProcessor::releaseResources() {}

void NewProjectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Until the trigger engine runs here, the main input passes straight to
    // both outputs; every output channel is written each block.
    const auto numSamples = buffer.getNumSamples();
    const auto mainInputs = getChannelCountOfBus (true, 0);
    const auto outputs = getTotalNumOutputChannels();

    for (int ch = 0; ch < outputs && ch < buffer.getNumChannels(); ++ch)
    {
        const auto source = juce::jmin (ch, juce::jmax (mainInputs, 1) - 1);
        if (ch != source)
        {
            if (mainInputs > 0)
                buffer.copyFrom (ch, 0, buffer, source, 0, numSamples);
            else
                buffer.clear (ch, 0, numSamples);
        }
    }
}

double NewProjectAudioProcessor::getTailLengthSeconds() const   { return 0.0; }
bool NewProjectAudioProcessor::acceptsMidi() const              { return false; }
bool NewProjectAudioProcessor::producesMidi() const             { return false; }
bool NewProjectAudioProcessor::isMidiEffect() const             { return false; }

juce::AudioProcessorEditor* NewProjectAudioProcessor::createEditor()
{
    // The framework's parameter editor stands in until the custom window exists.
    return new juce::GenericAudioProcessorEditor (*this);
}

bool NewProjectAudioProcessor::hasEditor() const                { return true; }
int NewProjectAudioProcessor::getNumPrograms()                  { return 1; }
int NewProjectAudioProcessor::getCurrentProgram()               { return 0; }
void NewProjectAudioProcessor::setCurrentProgram (int)          {}
const juce::String NewProjectAudioProcessor::getProgramName (int) { return {}; }
void NewProjectAudioProcessor::changeProgramName (int, const juce::String&) {}

void NewProjectAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void NewProjectAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        if (tree.isValid())
            parameters.replaceState (tree);
    }
}

bool NewProjectAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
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
    currentLayerSet.store (std::move (set));
}

void NewProjectAudioProcessor::clearSampleLayers()
{
    selectedSampleFiles.clear();
    currentLayerSet.exchange (nullptr);

    // Round-robin and the cell request belong to the audio thread: hand the
    // resets over by flags it consumes at its next block.
    cellPreviewPending.store (false);
    roundRobinResetRequest.store (true);

    transientPreviewSize.store (0);
    transientPreview.fill (0.0f);

    stopPreviewRequest.store (true);
    stopVoicesRequest.store (true);
}

int NewProjectAudioProcessor::getSampleVariationCount (int column) const
{
    const auto set = currentLayerSet.load();
    return set != nullptr ? set->variationCount (column) : 0;
}

std::pair<int, int> NewProjectAudioProcessor::getSampleMappingShape() const
{
    const auto set = currentLayerSet.load();
    return set != nullptr ? set->mappingShape() : std::pair<int, int> { 0, 0 };
}
