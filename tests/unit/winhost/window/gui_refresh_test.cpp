// The refresh after each command: which change counters the data commands
// move, and what the comparison of the counters asks the interface to
// refresh; and notes_dlg, which names the variable of the notes dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <set>
#include <string>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/gui_refresh.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// The slots that moved since the snapshot.
std::set<int> moved_since(const data_change_counters_t &before)
{
    std::set<int> out;
    for (int s = 0; s < DATA_CHANGE_SLOTS; ++s)
        if (data_change_counters.counter[s] != before.counter[s])
            out.insert(s);
    return out;
}

class Refresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(test_dataset_start(4), nullptr);
        ASSERT_EQ(test_run_line("generate a = 5 - _n"), 0);
        ASSERT_EQ(test_run_line("generate b = _n"), 0);
        interp.last_rc = 0;
        gui_refresh_compare();   // start from a quiet state
    }
};

TEST_F(Refresh, EachCommandMovesItsCounters)
{
    const struct {
        const char *line;
        std::set<int> slots;   // besides the dataset-changed counter
        bool rebuild;
    } cases[] = {
        {"sort a", {SORT_CHANGE_COUNTER}, false},
        {"format a %9.2f", {FORMAT_CHANGE_COUNTER}, false},
        // The new name is tried on a probe variable, which counts as a change.
        {"_rename b c", {VARS_CHANGE_COUNTER, VARNAME_CHANGE_COUNTER}, true},
        {"_label variable a \"Age\"", {LABEL_COUNTER}, false},
        {"_label define yn 0 no 1 yes", {LABEL_COUNTER, VLNAME_COUNTER}, false},
        {"_label values a yn", {VLNAME_COUNTER}, false},
        {"char a[source] survey", {CHAR_CHANGE_COUNTER}, false},
        {"generate d = 1", {VARS_CHANGE_COUNTER}, true},
        {"drop d", {VARS_CHANGE_COUNTER}, true},
        {"char c[unit] kg", {CHAR_CHANGE_COUNTER}, false},
        {"char c[unit]", {CHAR_CHANGE_COUNTER}, false},
        {"display 1", {}, false},
    };
    for (const auto &c : cases) {
        const data_change_counters_t before = data_change_counters;
        data_change_counters.rebuild = 0;
        std::string out;
        ASSERT_EQ(test_run_line(c.line, &out), 0) << c.line << out;
        std::set<int> got = moved_since(before);
        got.erase(DATA_CHANGED_COUNTER);
        EXPECT_EQ(got, c.slots) << c.line;
        EXPECT_EQ(data_change_counters.rebuild != 0, c.rebuild) << c.line;
    }
}

TEST_F(Refresh, NewObservationsMoveTheObservationCounter)
{
    const data_change_counters_t before = data_change_counters;
    interp.version = 1800;
    ASSERT_EQ(test_run_line("set obs 10"), 0);
    EXPECT_EQ(moved_since(before), (std::set<int>{VARS_CHANGE_COUNTER, OBS_CHANGE_COUNTER}));
}

TEST_F(Refresh, ClearingMovesEveryWindowCounterAndSetsBothFlags)
{
    const data_change_counters_t before = data_change_counters;
    data_changed_count() = 5;
    dataset_clear(1);
    for (int s = 1; s < DATA_CHANGE_SLOTS; ++s)
        EXPECT_EQ(data_change_counters.counter[s], before.counter[s] + 1) << s;
    EXPECT_EQ(data_changed_count(), 0);
    EXPECT_EQ(data_change_counters.replaced, 1);
    EXPECT_EQ(data_change_counters.rebuild, 1);
}

TEST_F(Refresh, SavingAndLoadingSetTheirFlags)
{
    const std::string dir = test_temp_dir("korva_refresh");
    ASSERT_FALSE(dir.empty());
    const std::string file = dir + "/saved.dta";
    data_changed_count() = 4;
    std::string out;
    ASSERT_EQ(test_run_line("save " + file, &out), 0) << out;
    EXPECT_EQ(data_change_counters.saved, 1);
    EXPECT_EQ(data_changed_count(), 0);
    gui_refresh_plan p = gui_refresh_compare();
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(data_change_counters.saved, 0);
    const data_change_counters_t before = data_change_counters;
    ASSERT_EQ(test_run_line("use " + file + ", clear", &out), 0) << out;
    EXPECT_EQ(data_change_counters.replaced, 1);
    EXPECT_EQ(data_change_counters.rebuild, 1);
    for (int s = 1; s < DATA_CHANGE_SLOTS; ++s)
        EXPECT_NE(data_change_counters.counter[s], before.counter[s]) << s;
    p = gui_refresh_compare();
    EXPECT_TRUE(p.rebuild_variables);
    EXPECT_TRUE(p.values_changed);
    std::remove(file.c_str());
    rmdir(dir.c_str());
}

TEST_F(Refresh, CountersRunPastTheLargestInt)
{
    data_change_counters.counter[SORT_CHANGE_COUNTER] = INT32_MAX;
    gui_refresh_compare();
    data_change_count(SORT_CHANGE_COUNTER);
    EXPECT_EQ(data_change_counters.counter[SORT_CHANGE_COUNTER], INT32_MIN);
    const gui_refresh_plan p = gui_refresh_compare();
    EXPECT_TRUE(p.structure_changed);
}

TEST_F(Refresh, ComparisonDecidesWhatIsRefreshed)
{
    // Two commands that change nothing: only the always-run part.
    ASSERT_EQ(test_run_line("display 1"), 0);
    gui_refresh_plan p = gui_refresh_compare();
    EXPECT_FALSE(p.changed);
    EXPECT_FALSE(p.data_editor);
    EXPECT_FALSE(p.variables_manager);

    // A failing command alone refreshes the Data Editor with both false.
    interp.last_rc = 111;
    p = gui_refresh_compare();
    interp.last_rc = 0;
    EXPECT_TRUE(p.changed);
    EXPECT_TRUE(p.data_editor);
    EXPECT_FALSE(p.structure_changed);
    EXPECT_FALSE(p.values_changed);

    // Only the sort order: structure changed, values not, no Variables Manager.
    ASSERT_EQ(test_run_line("sort b"), 0);
    p = gui_refresh_compare();
    EXPECT_TRUE(p.data_editor);
    EXPECT_TRUE(p.structure_changed);
    EXPECT_FALSE(p.values_changed);
    EXPECT_FALSE(p.variables_manager);
    EXPECT_FALSE(p.value_label_manager);

    // Only a variable label: values changed, the Variables Manager and the
    // value-label manager refreshed, not the notes dialog.
    ASSERT_EQ(test_run_line("_label variable b \"Count\""), 0);
    p = gui_refresh_compare();
    EXPECT_TRUE(p.data_editor);
    EXPECT_FALSE(p.structure_changed);
    EXPECT_TRUE(p.values_changed);
    EXPECT_TRUE(p.variables_manager);
    EXPECT_TRUE(p.value_label_manager);
    EXPECT_FALSE(p.notes_dialog);

    // A note: the notes dialog and the Variables Manager.
    ASSERT_EQ(test_run_line("char b[note1] checked"), 0);
    p = gui_refresh_compare();
    EXPECT_TRUE(p.notes_dialog);
    EXPECT_TRUE(p.variables_manager);
    EXPECT_FALSE(p.value_label_manager);

    // The flags are cleared by the comparison: a replaced dataset rebuilds
    // the Variables pane once.
    data_change_counters.replaced = 1;
    p = gui_refresh_compare();
    EXPECT_TRUE(p.rebuild_variables);
    EXPECT_TRUE(p.variables_manager);
    EXPECT_EQ(data_change_counters.replaced, 0);
    p = gui_refresh_compare();
    EXPECT_FALSE(p.rebuild_variables);
    EXPECT_FALSE(p.changed);
}

// The interface's part runs only with a main frame; the comparison always.
const gui_refresh_plan *seen_plan = nullptr;
int refresh_calls = 0;
void record_refresh(const gui_refresh_plan *p)
{
    seen_plan = p;
    ++refresh_calls;
}

TEST_F(Refresh, InterfaceIsCalledOnlyWithAMainFrame)
{
    app_link.refresh_after_command = record_refresh;
    refresh_calls = 0;
    ASSERT_EQ(test_run_line("sort a"), 0);
    gui_refresh_after_command();
    EXPECT_EQ(refresh_calls, 0);
    EXPECT_EQ(data_change_counters.counter[SORT_CHANGE_COUNTER], gui_refresh_state.seen[SORT_CHANGE_COUNTER]);
    int frame = 0;
    app_link.main_frame = &frame;
    data_change_counters.rebuild = 1;
    gui_refresh_after_command();
    app_link.main_frame = nullptr;
    app_link.refresh_after_command = nullptr;
    EXPECT_EQ(refresh_calls, 1);
}

std::string notes_seen;
void record_notes(const char *name) { notes_seen = name; }

TEST(NotesDialog, CommandChecksItsVariable)
{
    ASSERT_NE(test_dataset_start(2), nullptr);
    app_link.notes_dialog = record_notes;
    int frame = 0;
    app_link.main_frame = &frame;
    std::string out;
    notes_seen.clear();
    EXPECT_EQ(test_run_line("notes_dlg x", &out), 111);
    EXPECT_EQ(out, "no variables defined\n");
    ASSERT_EQ(test_run_line("generate price = 1"), 0);
    ASSERT_EQ(test_run_line("generate weight = 2"), 0);
    const struct {
        const char *line;
        int rc;
        const char *shown;
    } cases[] = {
        {"notes_dlg zz", 111, ""},
        {"notes_dlg price weight", 198, ""},
        {"notes_dlg wei", 0, "weight"},
        {"notes_dlg price", 0, "price"},
    };
    for (const auto &c : cases) {
        notes_seen.clear();
        EXPECT_EQ(test_run_line(c.line, &out), c.rc) << c.line;
        EXPECT_EQ(notes_seen, c.shown) << c.line;
    }
    EXPECT_EQ(test_run_line("notes_dlg zz", &out), 111);
    EXPECT_NE(out.find("variable zz not found"), std::string::npos) << out;
    app_link.main_frame = nullptr;
    // Without a main window nothing opens, and the command succeeds.
    notes_seen.clear();
    EXPECT_EQ(test_run_line("notes_dlg price"), 0);
    EXPECT_EQ(notes_seen, "");
    app_link.notes_dialog = nullptr;
}

}  // namespace
