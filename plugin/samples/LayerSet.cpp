/*
 * Answers shape queries on a built LayerSet: a bounds-checked layer count for one column, and an
 * extent whose column count skips empty bins.
 */
#include "samples/LayerSet.h"

#include <algorithm>

namespace vembrik
{

int LayerSet::variationCount (int column) const noexcept
{
    if (column < 0 || column >= (int) bins.size())
        return 0;

    return (int) bins[(size_t) column].layers.size();
}

std::pair<int, int> LayerSet::mappingShape() const noexcept
{
    int columns = 0, rows = 0;

    for (const auto& bin : bins)
    {
        if (bin.layers.empty())
            continue;

        ++columns;
        rows = std::max (rows, (int) bin.layers.size());
    }

    return { columns, rows };
}

} // namespace vembrik
