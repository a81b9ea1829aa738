#pragma once

#include <cstddef>
#include <vector>

namespace vembrik::render
{

// A detection setting and the threshold the engine derives from it: the
// strength a hit needs, in dB of full scale, from `detail` and `sensitivity`.
struct DepthSetting
{
    float detail = 0.5f, sensitivity = 0.4f;
    float thresholdDb = 0.0f;
};

// Every setting the threshold suggestion may try, from the shallowest (only
// the strongest hits fire) to the deepest. `detail` runs from 0 to 1 in steps
// of 0.01 at the user's `sensitivity`; past either end of `detail` the
// sensitivity carries on in steps of 0.02, since it scales the same threshold.
// The thresholds are read from an engine set to each value, so the ladder
// holds exactly what the detector uses.
class DepthLadder
{
public:
    DepthLadder (double sampleRate, float baseSensitivity, float baseDetail);

    int size() const noexcept                                   { return (int) steps.size(); }
    const DepthSetting& operator[] (int index) const noexcept   { return steps[(size_t) index]; }
    int deepest() const noexcept                                { return size() - 1; }
    int baseline() const noexcept                               { return baselineIndex; }

    // The step whose threshold lies nearest `thresholdDb` among first…last.
    int nearest (float thresholdDb, int first, int last) const noexcept;

private:
    std::vector<DepthSetting> steps;
    int baselineIndex = 0;
};

} // namespace vembrik::render
