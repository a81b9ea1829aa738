/*
 * Turns measured evidence about one event into the probability that it is a stroke of the track's
 * own drum. strokeFeatures clamps and scales each measure into a fixed-length vector, with some
 * features split or gated by whether the onset is clear. strokeOdds takes a weighted sum of that
 * vector plus a constant and passes it through the logistic function. The weights table needs one
 * weight per feature, in feature order, with the constant last.
 */
#include "StrokeOdds.h"

#include <algorithm>
#include <cmath>

namespace vembrik::render
{

namespace
{
    // Fitted by tools/suggesteval/fit_stroke_odds.py on the tuning half of
    // the kit tracks; the last weight is the constant.
    constexpr std::array<float, strokeFeatureCount + 1> weights {
        4.500f, -0.468f, -2.677f, -2.049f, 0.157f, 0.900f, 1.460f, 0.232f, -1.512f, -4.408f, 0.758f, 0.210f, -2.469f
    };
}

std::array<float, strokeFeatureCount> strokeFeatures (const StrokeEvidence& e)
{
    const auto clear = e.riseDb >= clearRiseDb ? 1.0f : 0.0f;
    const auto distance = std::clamp (e.shapeDistanceDb, 0.0f, 12.0f) / 4.0f;
    // log10 of 10 to 1000 ms, minus 2, gives -1 to 1, so 100 ms maps to 0.
    const auto ms = std::clamp (e.msSinceOnset, 10.0f, 1000.0f);
    const auto elsewhere = e.louderElsewhereDb > 0.0f ? 1.0f : 0.0f;
    return {
        std::clamp (e.riseDb, -3.0f, clearRiseDb) / clearRiseDb,
        std::clamp (e.riseDb - clearRiseDb, 0.0f, 20.0f) / 10.0f,
        clear * distance,
        (1.0f - clear) * distance,
        std::clamp (e.levelDb, -50.0f, 6.0f) / 10.0f,
        std::clamp (e.floorMarginDb, 0.0f, 20.0f) / 10.0f,
        std::log10 (ms) - 2.0f,
        std::clamp (e.levelVsOnsetDb, -30.0f, 10.0f) / 10.0f,
        ms < 50.0f && clear == 0.0f ? 1.0f : 0.0f,
        std::clamp (e.louderElsewhereDb, 0.0f, 30.0f) / 10.0f,
        elsewhere * std::clamp (e.ownShapeMarginDb, -12.0f, 12.0f) / 4.0f,
        e.continuesPulse && clear == 0.0f ? 1.0f : 0.0f,
    };
}

float strokeOdds (const StrokeEvidence& evidence)
{
    const auto x = strokeFeatures (evidence);
    // The sum starts from the constant, which is the last weight. A z of 0 gives odds of 0.5.
    auto z = weights.back();
    for (size_t i = 0; i < x.size(); ++i)
        z += weights[i] * x[i];
    return 1.0f / (1.0f + std::exp (-z));
}

} // namespace vembrik::render
