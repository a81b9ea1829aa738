/*
 * Converts raw values into what a parameter takes, and maps the `detail` control to its threshold
 * in dB and back. limitToParameter first limits the value to the range, then rounds it by kind.
 * The two threshold functions walk the same breakpoint segments of detailThresholdMap in opposite
 * directions and interpolate linearly inside the segment that holds the value.
 */
#include "engine/ParameterTable.h"

#include "engine/PlainNumbers.h"

namespace vembrik
{

float limitToParameter (const ParameterDefinition& definition, float value) noexcept
{
    const auto v = limitedOrLowest (value, definition.start, definition.end);

    switch (definition.kind)
    {
        // roundHalfEven sends 1.5 to 2 and 0.5 to 0, and a NaN has already been set to the range's
        // lower end.
        case ParameterKind::choice: return (float) roundHalfEven (v);
        case ParameterKind::toggle: return v > 0.5f ? 1.0f : 0.0f;
        case ParameterKind::number: break;
    }
    return v;
}

float detailToThresholdDb (float detail) noexcept
{
    const auto v = limitedOrLowest (detail, 0.0f, 1.0f);

    for (size_t k = 0; k + 1 < detailThresholdMap.size(); ++k)
    {
        const auto& a = detailThresholdMap[k];
        const auto& b = detailThresholdMap[k + 1];

        // Example: detail 0.45 stops at the 0.4…0.5 segment, so f = 0.5 and the threshold is −16.5
        // + 0.5 · (−2.5) = −17.75 dB.
        if (v <= b.detail)
        {
            const auto f = (v - a.detail) / (b.detail - a.detail);
            return a.thresholdDb + f * (b.thresholdDb - a.thresholdDb);
        }
    }

    return detailThresholdMap.back().thresholdDb;
}

float thresholdDbToDetail (float thresholdDb) noexcept
{
    // The limits are reversed because thresholds fall as detail rises: back() is −46 and front()
    // is −8.5, so a NaN reads as −46.
    const auto db = limitedOrLowest (thresholdDb, detailThresholdMap.back().thresholdDb,
                                     detailThresholdMap.front().thresholdDb);

    // The segment between breakpoints k and k+1 for the smallest k whose
    // breakpoint k+1 lies at or below the entered level.
    for (size_t k = 0; k + 1 < detailThresholdMap.size(); ++k)
    {
        const auto& a = detailThresholdMap[k];
        const auto& b = detailThresholdMap[k + 1];

        if (b.thresholdDb <= db)
        {
            // Example: −17.75 dB first meets a breakpoint at or below it at −19 (k = 4), so f =
            // 1.25 / 2.5 = 0.5 and detail is 0.45.
            const auto f = (a.thresholdDb - db) / (a.thresholdDb - b.thresholdDb);
            return a.detail + f * (b.detail - a.detail);
        }
    }

    return detailThresholdMap.back().detail;
}

} // namespace vembrik
