#pragma once

#include <cmath>
#include <cstdint>

namespace vembrik
{

// Rounding to the nearest integer with exact halves to the even neighbour, as
// everywhere in the engine and the window (the default floating-point rounding
// mode).
inline int64_t roundHalfEven (double v) noexcept
{
    return (int64_t) std::nearbyint (v);
}

// Limits a value to lo…hi, reading a NaN as the lower end so that no absurd
// value from a host or a text field reaches the processing.
template <typename T>
constexpr T limitedOrLowest (T v, T lo, T hi) noexcept
{
    return v >= lo ? (v <= hi ? v : hi) : lo;
}

} // namespace vembrik
