#pragma once

#include <cstdint>

namespace vembrik
{

// The engine's side of instance linking. Until instances share a bus this
// instance is never linked: it publishes nothing and calls no hit bleed.
class LinkPort
{
public:
    void prepare() noexcept {}
    void prepareBlock (int, float, float, double, uint32_t) noexcept {}
    bool isActive() const noexcept                       { return false; }
    bool hasSlot() const noexcept                        { return false; }
    void tickHoldoff() noexcept {}
    int32_t publish (int64_t, float) noexcept            { return 0; }
    void updateLevel (int32_t, float) noexcept {}
    bool isBleed (int64_t, float) const noexcept         { return false; }
    void markOutcome (int32_t, bool) noexcept {}
    void reset() noexcept {}
};

} // namespace vembrik
