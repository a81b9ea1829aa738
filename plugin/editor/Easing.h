#pragma once

#include <cmath>

namespace vembrik
{

// The window's animations run one step per 16 ms tick.
inline constexpr float tickSeconds = 1.0f / 60.0f;

// A change smaller than this is invisible and repaints nothing.
inline constexpr float visibleChange = 0.001f;

// One tick of an easing towards a target: value += (target − value)·k, with
// its own rate for rising and falling. True when it moved visibly.
inline bool easeTowards (float& value, float target, float kRising, float kFalling) noexcept
{
    const auto before = value;
    value += (target - value) * (target > value ? kRising : kFalling);
    return std::abs (value - before) > visibleChange;
}

} // namespace vembrik
