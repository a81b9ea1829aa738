#include "editor/MatrixFlashes.h"
#include "editor/MeterBallistics.h"
#include "editor/ScopeHistory.h"

#include <gtest/gtest.h>

using namespace vembrik;

TEST (MeterBallistics, LiveLevelIsClampedToTheMeterRange)
{
    const std::pair<float, float> cases[] = {
        { 0.0f, -68.0f }, { -0.5f, -68.0f }, { 1e-6f, -68.0f }, { 0.1f, -20.0f }, { 1.0f, 0.0f }, { 1.5f, 0.0f }, { 40.0f, 0.0f } };
    for (const auto& [peak, db] : cases)
        EXPECT_NEAR (liveMeterLevelDb (peak), db, 1e-4f) << "peak " << peak;
}

TEST (MeterBallistics, RisesAtOnceHoldsThenFallsWithAVisibleMarker)
{
    MeterState m;
    EXPECT_TRUE (tickMeter (m, 1.0f));
    EXPECT_FLOAT_EQ (m.levelDb, 0.0f);
    EXPECT_FLOAT_EQ (m.peakOpacity, 0.0f);   // the bar itself shows the peak

    // 0.11 s of hold keeps the level for seven more ticks of 1/60 s.
    int heldTicks = 0;
    while (tickMeter (m, 0.0f) && m.levelDb == 0.0f)
        ++heldTicks;
    EXPECT_EQ (heldTicks, 7);
    // The first fall near 0 dB is 104 dB/s for one tick.
    EXPECT_NEAR (m.levelDb, -104.0f / 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ (m.peakDb, 0.0f);
    EXPECT_FLOAT_EQ (m.peakOpacity, 1.0f);

    // The marker holds for 0.2 s, fades out, then returns to the floor.
    int ticks = 0;
    while (m.peakOpacity > 0.0f && ticks < 600) { tickMeter (m, 0.0f); ++ticks; }
    EXPECT_LT (ticks, 600);
    EXPECT_FLOAT_EQ (m.peakDb, meterFloorDb);
    EXPECT_FLOAT_EQ (m.levelDb, meterFloorDb);
    EXPECT_FALSE (tickMeter (m, 0.0f));   // silence at the floor repaints nothing
}

namespace
{
    ScopeColumn record (float strength = 0.0f)
    {
        ScopeColumn r;
        r.hitStrength = strength;
        return r;
    }

    ScopeColumn trigger (float age, float level)
    {
        auto r = record();
        r.triggered = 1;
        r.hitFired = 1;
        r.voiceStarted = 1;
        r.triggerAge = age;
        r.hitLevel = level;
        r.hitVelocity = level;
        return r;
    }

    int countPushed (ScopeHistory& h, int records)
    {
        // Columns are pushed at the right; count how far a marker column moved.
        h.pushColumn (1.0f, 0, 0, false, 0);
        for (int i = 0; i < records; ++i)
            h.addRecord (record());
        for (int j = h.size() - 1; j >= 0; --j)
            if (h.envelope (j) == 1.0f)
                return h.size() - 1 - j;
        return -1;
    }
}

TEST (ScopeHistory, ColumnsPerRecordFollowTheWidth)
{
    // 1024 records span the scope: 1.46 records per column at 700 pixels,
    // 0.73 at 1400 (some records push two columns).
    ScopeHistory narrow, wide;
    narrow.ensureColumns (700);
    wide.ensureColumns (1400);
    EXPECT_EQ (countPushed (narrow, 146), 99);     // 146 / 1.463 = 99.8
    EXPECT_EQ (countPushed (wide, 100), 136);      // 100 / 0.731 = 136.7
    EXPECT_EQ (countPushed (wide, 3), 4);
}

TEST (ScopeHistory, TriggerAgeMarksTheColumnWhereTheHitHappened)
{
    ScopeHistory h;
    h.ensureColumns (700);
    // The trigger record completes a column: 30 records at 1024/700 records
    // per column is 20 columns before the newest.
    h.addRecord (record());
    h.addRecord (trigger (30.0f, 0.5f));
    int marked = -1;
    for (int j = 0; j < h.size(); ++j)
        if (h.triggerMark (j))
            marked = j;
    EXPECT_EQ (marked, 699 - 20);
    EXPECT_FLOAT_EQ (h.overlayLevel (marked), 0.5f);
}

TEST (ScopeHistory, TheLouderOfTwoTriggersInOneColumnKeepsTheMark)
{
    ScopeHistory h;
    h.ensureColumns (100);    // 10.24 records per column
    h.addRecord (trigger (2.0f, 0.9f));
    h.addRecord (trigger (50.0f, 0.2f));    // quieter: ignored
    for (int i = 0; i < 9; ++i)
        h.addRecord (record());
    int marks = 0, marked = -1;
    for (int j = 0; j < h.size(); ++j)
        if (h.triggerMark (j)) { ++marks; marked = j; }
    EXPECT_EQ (marks, 1);
    // age 2 + 10 later records = 12 → floor(12 / 10.24) = 1 column back
    EXPECT_EQ (marked, 98);

    ScopeHistory louderLater;
    louderLater.ensureColumns (100);
    louderLater.addRecord (trigger (2.0f, 0.2f));
    louderLater.addRecord (trigger (50.0f, 0.9f));
    for (int i = 0; i < 9; ++i)
        louderLater.addRecord (record());
    for (int j = 0; j < louderLater.size(); ++j)
        if (louderLater.triggerMark (j))
            marked = j;
    // age 50 + 9 later records = 59 → 5 columns back
    EXPECT_EQ (marked, 99 - 5);
}

TEST (ScopeHistory, AChangedWidthStartsEmpty)
{
    ScopeHistory h;
    h.ensureColumns (700);
    for (int i = 0; i < 100; ++i)
        h.addRecord (record (1.0f));
    EXPECT_GT (h.envelope (699), 0.0f);
    h.ensureColumns (700);                 // same width: kept
    EXPECT_GT (h.envelope (699), 0.0f);
    h.ensureColumns (1050);
    EXPECT_EQ (h.size(), 1050);
    for (int j = 0; j < h.size(); ++j)
        ASSERT_EQ (h.envelope (j), 0.0f);
}

TEST (MatrixFlashes, HitsFlashTheirDisplayCellOrTheOverflowMark)
{
    MatrixFlashes f;
    // 20 velocity columns shown in 12: bin 19 is display column 11.
    f.flashHit (19, 2, 20, { 0, 12 });
    EXPECT_FLOAT_EQ (f.cell[2][11], 1.0f);
    // Kept inside the visible range.
    f.flashHit (19, 0, 20, { 0, 6 });
    EXPECT_FLOAT_EQ (f.cell[0][5], 1.0f);
    // A sixth variation flashes the column's chevron.
    f.flashHit (0, 5, 20, { 0, 12 });
    EXPECT_FLOAT_EQ (f.column[0], 1.0f);

    int ticks = 0;
    while (f.decay())
        ++ticks;
    EXPECT_EQ (ticks, 20);   // a third of a second at 60 ticks per second
}
