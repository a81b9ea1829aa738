#pragma once

#include "editor/MatrixGeometry.h"

#include <array>

namespace vembrik
{

// How brightly each matrix cell and each column's overflow mark flashes
// after it played; a flash fades over 20 ticks.
struct MatrixFlashes
{
    std::array<std::array<float, matrixColumns>, matrixRows> cell {};
    std::array<float, matrixColumns> column {};

    // A voice started on `hitColumn`/`hitRow` of a set with `cols` velocity
    // columns: flash its display column, kept inside the visible range. Rows
    // beyond the five shown flash the column's overflow mark instead.
    void flashHit (int hitColumn, int hitRow, int cols, VisibleRange range) noexcept
    {
        const auto visible = std::min (cols, matrixColumns);
        auto display = 0;
        if (cols > 1)
            display = std::clamp (roundToEven ((double) hitColumn / (cols - 1) * (visible - 1)), 0, std::max (visible - 1, 0));
        display = std::clamp (display, range.start, std::max (range.end - 1, range.start));
        display = std::clamp (display, 0, matrixColumns - 1);

        if (hitRow >= 0 && hitRow < matrixRows)
            cell[(size_t) hitRow][(size_t) display] = 1.0f;
        else
            column[(size_t) display] = 1.0f;
    }

    // One tick of fading. True when any level moved visibly.
    bool decay() noexcept
    {
        auto moved = false;
        auto fade = [&moved] (float& f)
        {
            if (f <= 0.0f)
                return;
            const auto before = f;
            f = std::max (f - 0.05f, 0.0f);
            moved = moved || before - f > 0.001f;
        };
        for (auto& row : cell)
            for (auto& f : row)
                fade (f);
        for (auto& f : column)
            fade (f);
        return moved;
    }
};

} // namespace vembrik
