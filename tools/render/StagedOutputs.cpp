#include "StagedOutputs.h"

namespace vembrik::render
{

bool StagedOutputs::stage (const juce::File& target, const std::function<bool (const juce::File&)>& write)
{
    if (target.isDirectory())
        return false;
    auto temporary = std::make_unique<juce::TemporaryFile> (target);
    const auto written = write (temporary->getFile());
    staged.push_back (std::move (temporary));
    return written;
}

bool StagedOutputs::commit (juce::File& failed)
{
    for (auto& t : staged)
        if (! t->overwriteTargetFileWithTemporary())
        {
            failed = t->getTargetFile();
            return false;
        }
    staged.clear();
    return true;
}

} // namespace vembrik::render
