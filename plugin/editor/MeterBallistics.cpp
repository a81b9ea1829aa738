/*
 * Turns each tick's peak amplitude into a meter bar level and a peak-marker level in dB. tickMeter
 * is called once per tick of tickSeconds. The bar jumps up at once, holds for 0.11 s, then falls
 * faster the lower it gets. The marker appears only once the bar sits above the live signal, holds
 * for 0.2 s, then fades out.
 */
#include "editor/MeterBallistics.h"

#include "editor/Easing.h"

#include <algorithm>
#include <cmath>

namespace vembrik
{

namespace
{
    constexpr float levelHoldSeconds = 0.11f;
    constexpr float peakHoldSeconds = 0.2f;

    // Fall rate in dB per second: 104 near 0 dB, rising to 480 at the floor.
    float fallRateDbPerSecond (float levelDb) noexcept
    {
        const auto u = std::clamp ((levelDb - meterFloorDb) / -meterFloorDb, 0.0f, 1.0f);
        constexpr float eCubedMinusOne = 19.085537f;
        // Dividing by e³ − 1 maps u = 0 to 480 dB/s and u = 1 to 104 dB/s. Example: u = 0.5 gives
        // about 172.6 dB/s.
        return 104.0f + 376.0f * (std::exp (3.0f * (1.0f - u)) - 1.0f) / eCubedMinusOne;
    }
}

float liveMeterLevelDb (float peak) noexcept
{
    const auto x = std::clamp (peak, 0.0f, 1.5f);
    // Peaks above 1 give positive dB, which is clamped to 0. A zero or negative peak reads as the
    // floor.
    const auto db = x > 0.0f ? std::max (20.0f * std::log10 (x), meterFloorDb) : meterFloorDb;
    return std::clamp (db, meterFloorDb, 0.0f);
}

bool tickMeter (MeterState& m, float peak) noexcept
{
    const auto live = liveMeterLevelDb (peak);
    const auto levelBefore = m.levelDb;
    const auto peakBefore = m.peakDb;

    m.levelDb = std::clamp (m.levelDb, meterFloorDb, 0.0f);
    if (m.levelDb < live)
    {
        m.levelDb = live;
        m.holdSeconds = levelHoldSeconds;
    }
    else if (m.holdSeconds > 0.0f)
    {
        m.holdSeconds = std::max (m.holdSeconds - tickSeconds, 0.0f);
    }
    else
    {
        m.levelDb = std::max (m.levelDb - fallRateDbPerSecond (m.levelDb) * tickSeconds, meterFloorDb);
    }

    const auto level = std::clamp (m.levelDb, meterFloorDb, 0.0f);
    // While the bar tracks the live level, the marker follows it, hidden and re-armed.
    if (level - 0.01f <= live)
    {
        // Hidden while the bar itself tracks the signal.
        m.peakDb = level;
        m.peakHoldSeconds = peakHoldSeconds;
        m.peakOpacity = 0.0f;
    }
    else if (level > m.peakDb + 0.02f)
    {
        m.peakDb = level;
        m.peakHoldSeconds = peakHoldSeconds;
        m.peakOpacity = 1.0f;
    }
    else if (m.peakHoldSeconds > 0.0f)
    {
        m.peakHoldSeconds = std::max (m.peakHoldSeconds - tickSeconds, 0.0f);
        m.peakOpacity = 1.0f;
    }
    else
    {
        // The fade speeds up as it goes. The first step from full opacity is 0.004, and at 0.5 the
        // step is about 0.0167.
        m.peakOpacity -= std::max (1.0f - m.peakOpacity, 0.12f) / 30.0f;
        if (m.peakOpacity <= 0.0f)
        {
            m.peakOpacity = 0.0f;
            m.peakDb = meterFloorDb;
        }
    }

    // True when the level or peak moved more than 0.01 dB, or the marker is still showing.
    return std::abs (m.levelDb - levelBefore) > 0.01f || std::abs (m.peakDb - peakBefore) > 0.01f
        || m.peakOpacity > 0.0f;
}

} // namespace vembrik
