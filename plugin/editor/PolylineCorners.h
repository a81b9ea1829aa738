#pragma once

#include <vector>

namespace vembrik
{

// The points of columns [first, end) that a polyline through one point per
// column needs: a column in the middle of a flat run adds nothing to its
// shape (the scope is flat between hits), so it is left out.
template <typename HeightOf>
std::vector<int> polylineCorners (int first, int end, HeightOf height)
{
    std::vector<int> corners;
    corners.reserve ((size_t) std::max (end - first, 0));
    for (int j = first; j < end; ++j)
        if (j == first || j == end - 1 || height (j - 1) != height (j) || height (j) != height (j + 1))
            corners.push_back (j);
    return corners;
}

} // namespace vembrik
