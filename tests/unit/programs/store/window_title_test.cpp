/*
 * Checks when window_title_update changes the main window's caption and when it leaves it alone.
 * The fixture puts record_caption into the host's callback, so requests collect in captions
 * instead of reaching a window. The S_FN macro supplies the dataset name, while window_title keeps
 * the name last shown, the refresh time and the start-up flag. Tests set these globals, call the
 * update forced or unforced, then compare captions with the remembered name.
 */
#include "kernel/programs/store/program_lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/kernel_settings.h"
#include "platform/clock.h"

namespace {

// What the main window's caption was asked to show: the name, or "<base>"
// for the base title alone.
std::vector<std::string> captions;

// A null name asks for the base title, and a std::string cannot be built from null.
void record_caption(const char *name) { captions.push_back(name ? name : "<base>"); }

class WindowTitle : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_host = host;
        saved_batch = ksettings.batch_mode;
        ksettings.batch_mode = 0;
        host.main_title = record_caption;
        captions.clear();
        window_title = window_title_state{};
        // Cleared after the reset so that tests begin past start-up; the start-up test sets it
        // again.
        window_title.starting = 0;
        name("");
    }
    // The host and batch flag get their saved values back, while the title state and name return
    // to defaults.
    void TearDown() override
    {
        host = saved_host;
        ksettings.batch_mode = saved_batch;
        window_title = window_title_state{};
        name("");
    }
    // The dataset's name as use and save leave it.
    static void name(const char *text) { mac_store("S_FN", text); }
    // The last refresh lies ms milliseconds back.
    static void refreshed_ago(uint32_t ms) { window_title.refresh_ms = plat_clock_ms() - ms; }

    host_services saved_host;
    int32_t saved_batch = 0;
};

TEST_F(WindowTitle, ForcedUpdateShowsTheNameOnceAndTheBaseTitleWhenCleared)
{
    name("/data/auto.dta");
    window_title_update(1);
    ASSERT_EQ(captions, (std::vector<std::string>{"/data/auto.dta"}));
    // The same name again: the caption is left alone.
    window_title_update(1);
    window_title_update(0);
    EXPECT_EQ(captions.size(), 1u);
    // The dataset is cleared: the base title alone.
    name("");
    window_title_update(1);
    EXPECT_EQ(captions.back(), "<base>");
    EXPECT_EQ(window_title.shown, "");
}

TEST_F(WindowTitle, UnforcedUpdateWaitsFiveSecondsSinceTheLastRefresh)
{
    struct {
        uint32_t ago_ms;
        bool shown;
    } rows[] = {{0, false}, {4900, false}, {5000, true}, {60000, true}};
    // The limit is inclusive: 5000 ms refreshes. The row below it uses 4900 rather than 4999
    // because the clock runs on between setting the time and the update.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.ago_ms);
        captions.clear();
        window_title.shown = "/data/old.dta";
        name("/data/new.dta");
        refreshed_ago(r.ago_ms);
        window_title_update(0);
        EXPECT_EQ(!captions.empty(), r.shown);
        EXPECT_EQ(window_title.shown, r.shown ? "/data/new.dta" : "/data/old.dta");
        // A name left waiting shows at the next forced update.
        window_title_update(1);
        EXPECT_EQ(window_title.shown, "/data/new.dta");
        // One caption in each row: if the unforced call already showed the name, the forced one
        // finds nothing new.
        EXPECT_EQ(captions.size(), 1u);
    }
}

TEST_F(WindowTitle, DuringStartUpAnUnforcedUpdateOnlyStartsTheClock)
{
    window_title.starting = 1;
    // A minute is well past the five-second wait, so only the start-up flag can hold the caption
    // back.
    refreshed_ago(60000);
    name("/data/profile.dta");
    window_title_update(0);
    EXPECT_TRUE(captions.empty());
    EXPECT_EQ(window_title.starting, 0);
    // The prompt forces it.
    window_title_prompt();
    window_title_update(1);
    EXPECT_EQ(captions, (std::vector<std::string>{"/data/profile.dta"}));
}

TEST_F(WindowTitle, RelativeNamesAreShownAbsoluteAndBatchModeShowsNothing)
{
    name("rel.dta");
    window_title_update(1);
    ASSERT_EQ(captions.size(), 1u);
    // Only the leading slash and the tail are compared, as the folder depends on where the tests
    // run.
    EXPECT_EQ(captions[0].front(), '/');
    EXPECT_NE(captions[0].find("/rel.dta"), std::string::npos);

    captions.clear();
    ksettings.batch_mode = 1;
    name("/data/batch.dta");
    window_title_update(1);
    EXPECT_TRUE(captions.empty());
}

TEST_F(WindowTitle, WithoutAHostTheUpdateIsHarmless)
{
    host.main_title = nullptr;
    name("/data/auto.dta");
    window_title_update(1);
    // The remembered name advances even though no callback received it.
    EXPECT_EQ(window_title.shown, "/data/auto.dta");
}

}  // namespace
