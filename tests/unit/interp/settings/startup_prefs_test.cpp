// The memory settings of the dataset store read from the permanent
// settings at start-up.
#include "kernel/interp/settings/startup_prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/win_prefs.h"
#include "tests/unit/data/dsa_test_util.h"

namespace {

// Points KORVA_PREFS at a settings file in a fresh directory, so that winpref_set writes there and
// prefs_load_settings reads it back without touching the user's own settings.
class MemoryPrefs : public StoreTest {
protected:
    std::string dir, old;
    bool had = false;
    perm_settings_state saved = perm_settings;
    void SetUp() override
    {
        StoreTest::SetUp();
        char tmpl[] = "/tmp/korva-mprefs-XXXXXX";
        dir = mkdtemp(tmpl);
        // The text is copied because the pointer from getenv may become invalid once setenv
        // replaces the variable. The flag tells an unset variable from an empty one, so TearDown
        // can unset it again.
        if (const char *o = getenv("KORVA_PREFS")) { had = true; old = o; }
        setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
        // Cleared before and after each test, so that no active set carries over from one settings
        // file to another.
        winpref.active_set.clear();
    }
    void TearDown() override
    {
        if (had) setenv("KORVA_PREFS", old.c_str(), 1);
        else unsetenv("KORVA_PREFS");
        winpref.active_set.clear();
        perm_settings = saved;
        (void)system(("rm -rf '" + dir + "'").c_str());
        StoreTest::TearDown();
    }
};

TEST_F(MemoryPrefs, LimitsReachTheStore)
{
    ASSERT_FALSE(winpref_set("set_w", "max_memory", "1073741824"));
    ASSERT_FALSE(winpref_set("set_w", "min_memory", "1"));
    prefs_load_settings();
    EXPECT_EQ(dsa_sys.memory_max, 1073741824u);
    EXPECT_EQ(s->memory_min, 0u);   // 1 means not set
}

TEST_F(MemoryPrefs, FixedWithOnceStaysAlone)
{
    ASSERT_FALSE(winpref_set("set_w", "max_memory", "1073741824"));
    // The flag alone makes the difference to the test above: with the same stored limit,
    // memory_max stays 0.
    perm_settings.max_memory_once = 1;
    prefs_load_settings();
    EXPECT_EQ(dsa_sys.memory_max, 0u);
}

TEST_F(MemoryPrefs, SegmentSizeIsApplied)
{
    // Both settings are stored, since the load has to apply the segment size and still go on to
    // the limit.
    ASSERT_FALSE(winpref_set("set_w", "segmentsize", "2097152"));
    ASSERT_FALSE(winpref_set("set_w", "max_memory", "1073741824"));
    prefs_load_settings();
    EXPECT_EQ(s->segment_size_sug, 2097152u);
    EXPECT_EQ(dsa_sys.memory_max, 1073741824u);
}

TEST_F(MemoryPrefs, OutOfRangeSegmentSizeStopsNothing)
{
    // Only a store that cannot get the memory (913) ends the memory
    // settings; a size out of range is just not taken, silently.
    ASSERT_FALSE(winpref_set("set_w", "segmentsize", "5"));
    ASSERT_FALSE(winpref_set("set_w", "max_memory", "1073741824"));
    // The size is read before the load, so the check holds whatever value the store starts with.
    uint64_t before = s->segment_size_sug;
    prefs_load_settings();
    EXPECT_EQ(s->segment_size_sug, before);
    EXPECT_EQ(dsa_sys.memory_max, 1073741824u);
}

}  // namespace
