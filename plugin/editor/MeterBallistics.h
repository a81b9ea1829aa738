#pragma once

namespace vembrik
{

inline constexpr float meterFloorDb = -68.0f;

// One meter's displayed level and peak marker, moved once per tick.
struct MeterState
{
    float levelDb = meterFloorDb;
    float holdSeconds = 0.0f;
    float peakDb = meterFloorDb;
    float peakHoldSeconds = 0.0f;
    float peakOpacity = 0.0f;
};

// A block peak as the meter shows it: dB, limited to −68…0.
float liveMeterLevelDb (float peak) noexcept;

// One tick with the latest block peak. True when the meter must be repainted
// (the level moved by more than 0.01 dB or the peak marker is visible).
bool tickMeter (MeterState& meter, float peak) noexcept;

} // namespace vembrik
