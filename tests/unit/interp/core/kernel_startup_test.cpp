// The walks of the start-up and shutdown tables: slot order, progress
// levels, empty slots and the piece that stops the walk.
#include "kernel/interp/core/kernel_startup.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/java/java_bridge.h"

namespace {

std::vector<int> ran;
std::vector<int> levels;
int stop_at = -1;

template <int Slot>
int record_start(startup_run &)
{
    ran.push_back(Slot);
    return Slot == stop_at ? 7 : 0;
}

template <int Slot>
int record_shut(shutdown_run &)
{
    ran.push_back(Slot);
    return Slot == stop_at ? 1 : 0;
}

void record_level(int level) { levels.push_back(level); }

void reset()
{
    ran.clear();
    levels.clear();
    stop_at = -1;
}

// Fills the slots last to first, so that a walk in registration order
// would show.
template <int... Slots>
void fill_start(startup_piece *t, std::integer_sequence<int, Slots...>)
{
    const startup_piece pieces[] = {record_start<Slots>...};
    for (int i = (int)sizeof...(Slots) - 1; i >= 0; --i)
        t[i] = pieces[i];
}

template <int... Slots>
void fill_shut(shutdown_piece *t, std::integer_sequence<int, Slots...>)
{
    const shutdown_piece pieces[] = {record_shut<Slots>...};
    for (int i = (int)sizeof...(Slots) - 1; i >= 0; --i)
        t[i] = pieces[i];
}

TEST(StartupWalk, RunsTheSlotsInOrderUnderTheirLevels)
{
    reset();
    startup_piece table[START_COUNT] = {};
    fill_start(table, std::make_integer_sequence<int, START_COUNT>{});
    startup_run run;
    EXPECT_EQ(startup_walk(table, run, record_level), 0);

    std::vector<int> all;
    for (int s = 0; s < START_COUNT; ++s)
        all.push_back(s);
    EXPECT_EQ(ran, all);
    // The levels start-up reports as it goes, each once.
    EXPECT_EQ(levels, (std::vector<int>{1, 3, 4, 6, 7, 8, 10, 12, 13, 14, 15, 17, 18, 19, 20}));
    EXPECT_EQ(startup_slot_level(START_SYSDIR), 4);
    EXPECT_EQ(startup_slot_level(START_DATASET), 12);
    EXPECT_EQ(startup_slot_level(START_UPDATE_NOTICE), 20);
}

TEST(StartupWalk, EmptySlotsAreSkippedAndTheFirstRefusalEndsStartup)
{
    struct row {
        int stop;
        int rc;
        int last;
    };
    const row rows[] = {
        {START_RESET, 7, START_RESET},
        {START_DATASET, 7, START_DATASET},
        {START_UPDATE_NOTICE, 7, START_UPDATE_NOTICE},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.stop);
        reset();
        startup_piece table[START_COUNT] = {};
        fill_start(table, std::make_integer_sequence<int, START_COUNT>{});
        table[START_SWITCHES] = nullptr;
        stop_at = r.stop;
        startup_run run;
        EXPECT_EQ(startup_walk(table, run, record_level), r.rc);
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), r.last);
        for (int s : ran)
            EXPECT_NE(s, START_SWITCHES);
        // The level of the refusing slot was reported before it ran.
        EXPECT_EQ(levels.back(), startup_slot_level(r.stop));
    }
}

TEST(ShutdownWalk, RunsTheSlotsInOrderUntilAPieceEndsIt)
{
    reset();
    shutdown_piece table[SHUT_COUNT] = {};
    fill_shut(table, std::make_integer_sequence<int, SHUT_COUNT>{});
    shutdown_run run;
    shutdown_walk(table, run);
    std::vector<int> all;
    for (int s = 0; s < SHUT_COUNT; ++s)
        all.push_back(s);
    EXPECT_EQ(ran, all);

    // A second shutdown ends at the once-only gate.
    reset();
    stop_at = SHUT_ONCE;
    shutdown_walk(table, run);
    EXPECT_EQ(ran.back(), SHUT_ONCE);
    EXPECT_EQ((int)ran.size(), SHUT_ONCE + 1);
}

}  // namespace
