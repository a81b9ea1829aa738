/*
 * Chooses what a hit plays. findPlayableColumn moves the target onto the nearest column with
 * layers inside the block's range, and RoundRobin picks a row in that column from per-column
 * counters and last rows plus one shared generator state.
 */
#include "engine/VoiceSelection.h"

#include <algorithm>

namespace vembrik
{

int findPlayableColumn (const LayerSet& set, int target, int startColumn, int endColumn) noexcept
{
    const auto columns = (int) set.bins.size();
    auto playable = [&] (int c) { return c >= 0 && c < columns && ! set.bins[(size_t) c].layers.empty(); };

    if (target <= startColumn)
    {
        for (int c = startColumn; c <= endColumn; ++c)
            if (playable (c))
                return c;
        return -1;
    }

    if (target >= endColumn)
    {
        for (int c = endColumn; c >= startColumn; --c)
            if (playable (c))
                return c;
        return -1;
    }

    if (playable (target))
        return target;

    // Ties go downward: with target 4 empty and columns 3 and 5 both playable, 3 wins. The search
    // ends once both sides have left the range.
    for (int d = 1; d < std::max (columns, 1); ++d)
    {
        const auto below = target - d, above = target + d;
        if (below < startColumn && above > endColumn)
            break;
        if (below >= startColumn && playable (below))
            return below;
        if (above <= endColumn && playable (above))
            return above;
    }
    return -1;
}

void RoundRobin::reset() noexcept
{
    rrCounter.fill (0);
    rrLastRow.fill (-1);
}

int RoundRobin::randomIndex (int n) noexcept
{
    // A zero state would stay zero under xorshift, so it is replaced by a fixed nonzero value.
    auto x = rrRandomState != 0 ? rrRandomState : 0x6D2B79F5u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rrRandomState = x;
    // The high half of x·n maps x into 0…n−1: x = 2^31 with n = 3 gives 1.
    return (int) (((uint64_t) x * (uint64_t) n) >> 32);
}

int RoundRobin::chooseRow (int column, int rows, int mode) noexcept
{
    const auto m = (size_t) std::clamp (column, 0, LayerSet::maxColumns - 1);
    int row = 0;

    if (mode == (int) RoundRobinMode::cycle)
    {
        row = (int) (rrCounter[m] % (uint32_t) rows);
        ++rrCounter[m];
    }
    else if (mode == (int) RoundRobinMode::random)
    {
        row = rows == 1 ? 0 : randomIndex (rows);
    }
    else if (rows > 1)
    {
        const auto last = rrLastRow[m];
        if (last < 0 || last >= rows)
            row = randomIndex (rows);
        else if (rows == 2)
            row = 1 - last;
        else
        {
            // Rows other than the last are drawn: with rows 4 and last 2, j = 2 maps to row 3.
            const auto j = randomIndex (rows - 1);
            row = j < last ? j : j + 1;
        }
    }

    rrLastRow[m] = row;
    return row;
}

} // namespace vembrik
