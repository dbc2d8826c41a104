/*
 * Covers the command handed to a restarted instance and the prompt that offers to check for
 * updates. The forwarding tests turn options into text, parse it back and refuse text of another
 * form. The restart test swaps update_spawn for record_spawn, so the argument vector is captured
 * and no process starts. The UpdateCheck fixture swaps the dialog for give_answer and sets up
 * globals under which a prompt is due; its tests then read the outcome from the live settings and
 * the stored preferences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/kernel_settings.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/programs/update/update_all.h"
#include "kernel/programs/update/update_check.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/clock.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/programs/update_fixture.h"

namespace {

using UpdateRestart = update_tree;

std::vector<std::string> spawned;
// Zero reports a successful start; the restart test sets 2 to play a failing one.
int spawn_result = 0;
int record_spawn(const std::vector<std::string> &argv)
{
    spawned = argv;
    return spawn_result;
}

TEST(UpdateForward, CommandRebuiltFromTheParsedOptions)
{
    struct {
        // The initialisers are positional: {false, true} gives "detail", so the first flag is
        // force and the second detail. Inserting a field in the middle of update_all_options would
        // shift the rows.
        update_all_options o;
        const char *text;
    } rows[] = {
        {{}, "update all"},
        {{false, true}, "update all, detail"},
        {{true, true, true, true, true, true, "http://h.example/u"},
         "update all, force detail nobincheck exit silent justme from(\"http://h.example/u\")"},
        {{false, false, false, false, false, false, "/my sites/one"}, "update all, from(\"/my sites/one\")"},
        // A site that could leave its quotes or expand on the way is not
        // handed on.
        {{false, false, false, false, false, false, "/a\\\"b"}, ""},
        {{false, false, false, false, false, false, "/a`b'"}, ""},
        {{false, false, false, false, false, false, "/a$b"}, ""},
        {{false, false, false, false, false, false, "relative/site"}, ""},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(update_forwarded_command(r.o), r.text);
        // An empty text means the command was not built, so there is nothing to parse back.
        if (!*r.text) continue;
        update_all_options back;
        ASSERT_TRUE(update_forwarded_check(r.text, &back)) << r.text;
        // Building again from the parsed options must give the same text, which shows that no
        // option was lost or swapped on the way. An option added to the builder has to be added to
        // the parser too.
        EXPECT_EQ(update_forwarded_command(back), r.text);
    }
}

TEST(UpdateForward, RestartedInstanceRunsNothingElse)
{
    // The parser takes only the form the builder writes: a comma and one blank, options in fixed
    // order, each at most once, from() last, and nothing after it. That is why "detail force" and
    // "update all,detail" are refused although their options are known.
    const char *refused[] = {
        "update all, detail\"; shell rm -rf x",
        "update all, from(\"/x\\\")\" ; shell id",
        "update all, detail; erase x",
        "update all, detail force",           // not the fixed order
        "update all, detail detail",
        "update all, bogus",
        "update all,detail",
        "update query",
        "shell id",
        "update all, from(\"/a$b\")",
        "update all, from(\"rel\")",
        "update all, from(\"/x\") force",
        "",
    };
    // A null second argument asks for the verdict alone, without the parsed options.
    for (const char *t : refused) EXPECT_FALSE(update_forwarded_check(t, nullptr)) << t;
    // One blank after the last option is still accepted.
    EXPECT_TRUE(update_forwarded_check("update all, exit ", nullptr));
}

TEST_F(UpdateRestart, ArgumentVectorOfTheRestart)
{
    // The spawner is a global pointer, so it is put back at the end for later tests.
    update_spawner saved = update_spawn;
    update_spawn = record_spawn;
    struct {
        int batch;
        uint8_t invisible;
        std::vector<std::string> tail;
    } rows[] = {
        {0, 0, {"-OnUpdateRestart", "update all, detail"}},
        {1, 0, {"-e", "-OnUpdateRestart", "update all, detail"}},
        {1, 1, {"-e", "-i", "-OnUpdateRestart", "update all, detail"}},
    };
    for (const auto &r : rows) {
        ksettings.batch_mode = r.batch;
        ksettings.win_invisible = r.invisible;
        spawned.clear();
        err_capture cap;
        ASSERT_TRUE(update_restart("update all, detail", true));
        // The program started is the one inside the fixture's tree. Batch mode puts -e, and for an
        // invisible window also -i, ahead of the restart switch and its command.
        std::vector<std::string> want = {at("inst/korva")};
        want.insert(want.end(), r.tail.begin(), r.tail.end());
        EXPECT_EQ(spawned, want);
        // Once the new instance has started, the current one is told to leave through its command
        // queue; the carriage return ends that command.
        EXPECT_EQ(queued(), "exit, clear\r");
    }
    // A start that fails queues nothing.
    spawn_result = 2;
    {
        err_capture cap;
        EXPECT_FALSE(update_restart("update all", true));
        EXPECT_NE(cap.text().find("An error occurred while attempting to initiate the update."), std::string::npos);
    }
    EXPECT_EQ(queued(), "");
    spawn_result = 0;
    update_spawn = saved;
}

update_prompt_answer answer;
int prompts = 0;
update_prompt_answer give_answer(int)
{
    ++prompts;
    return answer;
}

// Returns an empty string when the preference is not stored, which is how the tables below express
// "not written".
std::string pref(const char *name)
{
    char v[64] = {};
    winpref_get("set_w", name, "", v, sizeof v);
    return v;
}

// Sets up a state in which the prompt is due: query and prompt on, a 7-day interval, no batch mode
// and both clocks at now. A test then changes the condition it is about. The base SetUp runs first
// and the base TearDown last, so the tree exists throughout.
class UpdateCheck : public update_tree {
protected:
    perm_settings_state saved_perm;
    update_prompt_fn saved_dialog;
    void SetUp() override
    {
        update_tree::SetUp();
        saved_perm = perm_settings;
        saved_dialog = update_prompt_dialog;
        update_prompt_dialog = give_answer;
        prompts = 0;
        perm_settings.update_query = 1;
        perm_settings.update_prompt = 1;
        perm_settings.update_interval = 7;
        ksettings.batch_mode = 0;
        ksettings.update_check_off = 0;
        ksettings.on_update_restart = 0;
        interp.session_start_clock = static_cast<int32_t>(plat_clock_ms());
        interp.profiles_start_clock = interp.session_start_clock;
    }
    void TearDown() override
    {
        update_prompt_dialog = saved_dialog;
        perm_settings = saved_perm;
        update_tree::TearDown();
    }
};

TEST_F(UpdateCheck, AnswersOfThePromptAreStored)
{
    // Taken once, before the rows run, and put in place of the TODAY marker when dates are
    // compared.
    const std::string today = update_today();
    struct {
        int choice;
        bool always;
        const char *prompt_date, *query, *prompt;
    } rows[] = {
        {1, true, "", "", "1"},            // next launch: asked again next time
        {2, true, "TODAY", "", "1"},       // in 7 days
        {3, true, "", "0", "1"},           // disable
        {1, false, "", "", "0"},           // the check box cleared
    };
    for (const auto &r : rows) {
        // Without this, the date stored by the second row would fall within the 7-day interval and
        // hold back the prompt in the third.
        winpref_delete("set_w", nullptr);
        perm_settings.update_query = 1;
        perm_settings.update_prompt = 1;
        answer = {r.choice, r.always};
        int shown = 0;
        err_capture cap;
        EXPECT_EQ(update_check_prompt(&shown), 0);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(pref("update_prompt_date"), std::string(r.prompt_date) == "TODAY" ? today : r.prompt_date);
        EXPECT_EQ(pref("update_query"), r.query);
        EXPECT_EQ(pref("update_prompt"), r.prompt);
        // Choice 3 turns the live setting off as well as the stored one, so it already counts in
        // the running session.
        EXPECT_EQ(perm_settings.update_query, r.choice == 3 ? 0 : 1);
        EXPECT_EQ(perm_settings.update_prompt, r.always ? 1 : 0);
        EXPECT_EQ(cap.text(), "");
    }
}

TEST_F(UpdateCheck, CheckNowQueriesTheSite)
{
    make_site("site", "10 Mar 2020");
    update_state.site = at("site");
    // Choice 0 checks at once, using the local site made above.
    answer = {0, true};
    int shown = 0;
    err_capture cap;
    EXPECT_EQ(update_check_prompt(&shown), 0);
    const std::string out = cap.text();
    EXPECT_NE(out.find("Checking for updates..."), std::string::npos);
    EXPECT_NE(out.find("New update available:    10 Mar 2020"), std::string::npos);
    EXPECT_NE(out.find("Click to edit automatic update checking preferences"), std::string::npos);
    EXPECT_EQ(pref("update_prompt_date"), update_today());
    EXPECT_EQ(pref("update_query_date"), update_today());
    // Asked again the same day: the interval has not passed.
    EXPECT_EQ(update_check_prompt(&shown), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(prompts, 1);
}

TEST_F(UpdateCheck, NothingInBatchModeLateOrWithinTheInterval)
{
    answer = {1, true};
    // Starts at 1, so the 0 expected further down shows that the calls write it even when no
    // prompt appears.
    int shown = 1;
    ksettings.batch_mode = 1;
    EXPECT_EQ(update_check_prompt(&shown), 0);
    ksettings.batch_mode = 0;
    // 11 s after the profile do-files, or profile do-files that ran for
    // 11 s: too late.
    const int32_t now = static_cast<int32_t>(plat_clock_ms());
    // In the first pair the profile do-files took no time but ended 11 s ago; in the second they
    // ended just now after running for 11 s. Either gap alone is enough to suppress the prompt.
    const struct { int32_t began, ended; } late[] = {{now - 11000, now - 11000}, {now - 11000, now}};
    for (const auto &l : late) {
        interp.profiles_start_clock = l.began;
        interp.session_start_clock = l.ended;
        EXPECT_EQ(update_check_prompt(&shown), 0);
    }
    // Both clocks return to now, so that lateness cannot be what stops the next calls.
    interp.profiles_start_clock = interp.session_start_clock = static_cast<int32_t>(plat_clock_ms());
    // Two days since the last prompt, the interval 7.
    const double two_days_ago = update_day(update_today()) - 2;
    char buf[DFMT_BUFFER];
    dfmt_value(buf, "%tdDD_Mon_CCYY", two_days_ago);
    std::string d = buf;
    // Drops any leading padding from the formatted date before it is stored.
    d.erase(0, d.find_first_not_of(' '));
    ASSERT_FALSE(d.empty());
    winpref_set("set_w", "update_prompt_date", d.c_str());
    EXPECT_EQ(update_check_prompt(&shown), 0);
    perm_settings.update_query = 0;
    // With the stored date gone, only the query setting is left to hold the prompt back.
    winpref_delete("set_w", "update_prompt_date");
    EXPECT_EQ(update_check_prompt(&shown), 0);
    EXPECT_EQ(shown, 0);
    // The counter covers all the calls above, whereas shown reflects only the last.
    EXPECT_EQ(prompts, 0);
    // With all that out of the way the prompt comes.
    perm_settings.update_query = 1;
    EXPECT_EQ(update_check_prompt(&shown), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompts, 1);
}

}  // namespace
