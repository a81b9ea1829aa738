/*
 * Implements the editor's access to one processor. Parameter reads and writes go through pointers
 * cached from the parameter tree in the table's order, and every other call forwards to the
 * processor, its engine or its inbox. Writes are wrapped in host gestures whose open state is
 * tracked per parameter, so a repeated begin or an unmatched end never reaches the host. The
 * constructor must run after the tree holds its parameters, because it looks each one up only
 * once.
 */
#include "core/ProcessorEditorConnection.h"

#include "core/PluginProcessor.h"
#include "core/UiSettings.h"

#include <algorithm>

namespace vembrik
{

ProcessorEditorConnection::ProcessorEditorConnection (NewProjectAudioProcessor& p, juce::AudioProcessorValueTreeState& t,
                                                      TriggerEngine& e, EngineInbox& i)
    : processor (p), tree (t), engine (e), inbox (i)
{
    // Slot k holds the tree's parameter for parameterTable[k], so one table position indexes both
    // parameters and gestureOpen.
    for (size_t k = 0; k < parameters.size(); ++k)
        parameters[k] = tree.getParameter (parameterTable[k].id);
}

//==============================================================================
int ProcessorEditorConnection::indexOf (const char* id) const noexcept
{
    const auto* definition = findParameter (id);
    // The pointer difference turns the found entry back into its table position; for example, the
    // third entry gives 2.
    return definition != nullptr ? (int) (definition - parameterTable.data()) : -1;
}

juce::RangedAudioParameter* ProcessorEditorConnection::find (const char* id) const noexcept
{
    const auto index = indexOf (id);
    return index >= 0 ? parameters[(size_t) index] : nullptr;
}

bool ProcessorEditorConnection::hasParameter (const char* id) const    { return find (id) != nullptr; }

float ProcessorEditorConnection::getPlainValue (const char* id) const
{
    const auto* parameter = find (id);
    // The stored 0…1 value goes back through the parameter's range to plain units. An unknown id
    // reads as 0, which callers can only tell from a real 0 through hasParameter.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

float ProcessorEditorConnection::getNormalisedValue (const char* id) const
{
    const auto* parameter = find (id);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

int ProcessorEditorConnection::getChoiceCount (const char* id) const
{
    const auto* definition = findParameter (id);
    // This reads the table rather than the tree, so it answers even for an id the tree lacks.
    return definition != nullptr ? definition->choiceCount : 0;
}

void ProcessorEditorConnection::beginGesture (const char* id)
{
    const auto index = indexOf (id);
    // A second begin while one is open is dropped, so the host sees one begin per gesture however
    // often a control asks.
    if (index < 0 || gestureOpen[(size_t) index])
        return;
    gestureOpen[(size_t) index] = true;
    parameters[(size_t) index]->beginChangeGesture();
}

void ProcessorEditorConnection::endGesture (const char* id)
{
    const auto index = indexOf (id);
    // Ending a gesture that was never begun is ignored, which lets editorClosed end every
    // parameter without checking.
    if (index < 0 || ! gestureOpen[(size_t) index])
        return;
    gestureOpen[(size_t) index] = false;
    parameters[(size_t) index]->endChangeGesture();
}

void ProcessorEditorConnection::changeInGesture (const char* id, float normalisedValue, bool ownGesture)
{
    const auto index = indexOf (id);
    if (index < 0)
        return;

    // A click inside a drag joins the drag's gesture: hosts take nested ones badly.
    const auto wrap = ownGesture && ! gestureOpen[(size_t) index];
    // Example: a click with ownGesture true on an idle parameter opens, sets and closes its own
    // gesture. The same click during a drag on that parameter only sets the value.
    if (wrap)
        beginGesture (id);
    // Out-of-range input is clamped before the host sees it; for example, 1.3 becomes 1.0 and -0.2
    // becomes 0.0.
    parameters[(size_t) index]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
    if (wrap)
        endGesture (id);
}

void ProcessorEditorConnection::setPlainValue (const char* id, float plainValue, bool ownGesture)
{
    // Plain units become 0…1 through the parameter's own range; an unknown id writes nothing.
    if (const auto* parameter = find (id))
        changeInGesture (id, parameter->convertTo0to1 (plainValue), ownGesture);
}

void ProcessorEditorConnection::setNormalisedValue (const char* id, float normalisedValue, bool ownGesture)
{
    changeInGesture (id, normalisedValue, ownGesture);
}

//==============================================================================
std::pair<int, int> ProcessorEditorConnection::getSampleMappingShape() const   { return processor.getSampleMappingShape(); }
int ProcessorEditorConnection::getSampleVariationCount (int bin) const         { return processor.getSampleVariationCount (bin); }
std::shared_ptr<const LayerSet> ProcessorEditorConnection::getCurrentLayerSet() const { return inbox.currentLayerSet.load(); }
void ProcessorEditorConnection::requestCellPreview (int bin, int row)          { inbox.requestCellPreview (bin, row); }
bool ProcessorEditorConnection::loadSampleLayers (const juce::Array<juce::File>& files) { return processor.loadSampleLayers (files); }
void ProcessorEditorConnection::clearSampleLayers()                            { processor.clearSampleLayers(); }
void ProcessorEditorConnection::previewSampleFile (const juce::File& file)     { processor.previewSampleFile (file); }
juce::StringArray ProcessorEditorConnection::getSelectedSampleFiles() const    { return processor.selectedSampleFiles; }
juce::String ProcessorEditorConnection::getLastDirectory() const               { return processor.lastDirectory; }
void ProcessorEditorConnection::setLastDirectory (const juce::String& folder)  { processor.lastDirectory = folder; }

int ProcessorEditorConnection::copyTransientPreview (float* destination, int capacity) const
{
    // The points are written before the count, so the count is read first.
    const auto stored = std::clamp (processor.transientPreviewSize.load (std::memory_order_acquire),
                                    0, NewProjectAudioProcessor::transientPreviewPoints);
    // The stored count is first clamped to the array's size, so a bad count never reads past it.
    // The copy is then the smaller of that count and the capacity, or nothing for a null
    // destination; for example, 256 stored and a capacity of 100 copies 100.
    const auto n = destination != nullptr ? std::clamp (capacity, 0, stored) : 0;
    std::copy_n (processor.transientPreview.begin(), n, destination);
    return n;
}

//==============================================================================
uint64_t ProcessorEditorConnection::getInstanceLinkId() const                  { return processor.getInstanceLinkId(); }
int ProcessorEditorConnection::getInstanceLinkSlot() const                     { return processor.getInstanceLinkSlot(); }
juce::String ProcessorEditorConnection::getInstanceLinkName() const            { return processor.getInstanceLinkName(); }
void ProcessorEditorConnection::setInstanceLinkName (const juce::String& name) { processor.setInstanceLinkName (name); }
std::vector<uint64_t> ProcessorEditorConnection::getSelectedInstanceLinkIds() const { return processor.getSelectedInstanceLinkIds(); }
void ProcessorEditorConnection::setSelectedInstanceLinkIds (const std::vector<uint64_t>& ids) { processor.setSelectedInstanceLinkIds (ids); }
std::vector<InstanceLinkEndpoint> ProcessorEditorConnection::listLinkCandidates() const { return processor.linkIdentity.listOtherInstances(); }

int ProcessorEditorConnection::getSharedUiScalePreset() const
{
    // The shared index is limited to 0…presetCount-1 on every read, so an out-of-range value never
    // reaches the window.
    return UiSettings::limitPreset (UiSettings::getSharedUiScalePresetIndex().load());
}

void ProcessorEditorConnection::setUiScalePresetIndex (int index)              { processor.setUiScalePresetIndex (index); }

//==============================================================================
void ProcessorEditorConnection::editorOpened()                                 { engine.analysis.editorOpened(); }
void ProcessorEditorConnection::editorClosed()
{
    // The analysis keeps the open-window count. Only when it reaches zero are all gestures ended,
    // and only those still open notify the host.
    engine.analysis.editorClosed();

    // A drag cut short by the last window closing still ends for the host.
    if (engine.analysis.editorOpenCount.load() == 0)
        for (const auto& definition : parameterTable)
            endGesture (definition.id);
}

EditorConnection::BlockPeaks ProcessorEditorConnection::getBlockPeaks() const
{
    // Each peak is a separate relaxed load, so the two need not come from the same block.
    return { engine.inputPeak.load (std::memory_order_relaxed), engine.outputPeak.load (std::memory_order_relaxed) };
}

int ProcessorEditorConnection::drainAnalysis (ScopeColumn* destination, int maxRecords)
{
    return engine.analysis.drain (destination, maxRecords);
}

} // namespace vembrik
