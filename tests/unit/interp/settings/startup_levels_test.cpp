// Start-up switches and the first command assembled from file arguments.
#include "kernel/interp/settings/startup_levels.h"
#include "kernel/interp/core/kernel_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/java/java_bridge.h"

namespace {

struct settings_scope {
    kernel_settings saved = ksettings;
    ~settings_scope() { ksettings = saved; }
};

TEST(KernelSwitch, ValidityAndRanges)
{
    struct row {
        const char *text;
        int rc;
    };
    const row rows[] = {
        {"b", 0}, {"B", 0}, {"s", 0}, {"e", 0}, {"es", 0}, {"i", 0}, {"q", 0}, {"Q", 0},
        {"noup", 0}, {"noupdate", 0}, {"NOUP", 1}, {"nothing", 1},
        {"d10", 0}, {"d11000", 0}, {"d9", 1}, {"d11001", 1}, {"d", 1}, {"dx", 1},
        {"v2048", 0}, {"V120000", 0}, {"v2047", 1}, {"v120001", 1}, {"v5000x", 1},
        {"p1", 0}, {"p0", 1}, {"p100000", 1},
        {"o5", 0}, {"o", 1}, {"ox", 1},
        {"rngstream1", 0}, {"rngstream32768", 0}, {"rngstream0", 1}, {"rngstream32769", 1},
        {"rngstreamx", 1}, {"r", 0}, {"RNGSTREAM0", 0},
        {"webexec", 0}, {"wanything", 0}, {"x", 0}, {"z", 1}, {"1", 1},
        {"OnUpdateRestart", 0}, {"NoUACUpdate", 0}, {"LegacyUp", 0}, {"LegacyUpX", 1},
        {"onupdaterestart", 1},
    };
    for (const row &r : rows) {
        settings_scope scope;
        kernel_switches sw;
        SCOPED_TRACE(r.text);
        EXPECT_EQ(kernel_switch(r.text, &sw), r.rc);
    }
}

TEST(KernelSwitch, UpdateSwitchesSetTheirFlags)
{
    settings_scope scope;
    const uint8_t java_saved = java.update_in_progress;
    kernel_switches sw;
    ASSERT_EQ(kernel_switch("OnUpdateRestart", &sw), 0);
    EXPECT_EQ(ksettings.on_update_restart, 1);
    EXPECT_EQ(java.update_in_progress, 1);
    ASSERT_EQ(kernel_switch("NoUACUpdate", &sw), 0);
    ASSERT_EQ(kernel_switch("LegacyUp", &sw), 0);
    EXPECT_EQ(ksettings.no_uac_update, 1);
    EXPECT_EQ(ksettings.legacy_up, 1);
    EXPECT_EQ(sw.batch, 0);
    java.update_in_progress = java_saved;
}

TEST(KernelSwitch, Effects)
{
    settings_scope scope;
    kernel_switches sw;
    ASSERT_EQ(kernel_switch("v3000", &sw), 0);
    EXPECT_EQ(ksettings.maxvar, 3000);
    ASSERT_EQ(kernel_switch("D800", &sw), 0);
    EXPECT_EQ(ksettings.matsize, 800);
    ASSERT_EQ(kernel_switch("rngstream7", &sw), 0);
    EXPECT_EQ(mt64s_streams.stream, 7);
    EXPECT_EQ(ksettings.rng_kind, 4);
    EXPECT_EQ(sw.batch, 0);

    kernel_switches b;
    kernel_switch("s", &b);
    EXPECT_EQ(b.batch, 1);
    EXPECT_EQ(b.kmcl_log, 1);

    kernel_switches e;
    kernel_switch("eS", &e);
    EXPECT_EQ(e.batch, 1);
    EXPECT_EQ(e.exit_when_done, 1);
    EXPECT_EQ(e.no_batch_notice, 1);

    kernel_switches e2;
    kernel_switch("e", &e2);
    EXPECT_EQ(e2.no_batch_notice, 0);

    kernel_switches q;
    kernel_switch("q", &q);
    EXPECT_EQ(q.banner, 0);
    EXPECT_EQ(ksettings.update_check_off, 1);

    kernel_switches w;
    kernel_switch("webexec", &w);
    EXPECT_EQ(w.strip_url, 1);
    kernel_switches w2;
    kernel_switch("webexecx", &w2);
    EXPECT_EQ(w2.strip_url, 0);

    // A refused number leaves the setting alone.
    int32_t before = ksettings.maxvar;
    EXPECT_NE(kernel_switch("v1", &sw), 0);
    EXPECT_EQ(ksettings.maxvar, before);
}

TEST(FirstCommand, FromFileArguments)
{
    struct row {
        std::vector<std::string> args;
        int batch;
        int strip;
        const char *command;
    };
    const row rows[] = {
        // An argument after a command word belongs to that command; a
        // name of plain characters goes in as it is, any other between
        // compound quotes.
        {{"do", "job.do"}, 1, 0, "do job.do "},
        {{"run", "job.do"}, 1, 0, "run job.do "},
        {{"do", "job"}, 1, 0, "do job "},
        {{"do", "my job"}, 1, 0, "do `\"my job\"' "},
        {{"job.do"}, 1, 0, "do job.do "},
        {{"sub/Job.DO"}, 1, 0, "do sub/Job.DO "},
        {{"\"my job.do\""}, 1, 0, "do `\"my job.do\"' "},
        {{"data.dta"}, 0, 0, "use data.dta "},
        {{"/home/u/my-data_2.dta"}, 0, 0, "use /home/u/my-data_2.dta "},
        {{"a//b.dta"}, 0, 0, "use `\"a//b.dta\"' "},
        {{"out.log"}, 0, 0, "view out.log "},
        {{"g.gph"}, 0, 0, "graph use g.gph "},
        {{"graph", "use", "my g.gph"}, 0, 0, "graph use `\"my g.gph\"' "},
        {{"summarize", "x"}, 1, 0, "summarize x "},
        {{"display", "1+1"}, 1, 0, "display `\"1+1\"' "},
        {{"a.dta", "b.do"}, 1, 0, "use a.dta do b.do "},
        {{"", "a.dta"}, 0, 0, "use a.dta "},
        // A file of any other name opens as a dataset, as File > Open
        // opens it.
        {{"data.csv"}, 0, 0, "use data.csv "},
        {{"\"my data.xlsx\""}, 0, 0, "use `\"my data.xlsx\"' "},
        // The arguments after the do-file: each one string, whatever it
        // holds or ends with.
        {{"do", "job.do", "x", "a b", "\"a b\"", "other.dta"}, 1, 0,
         "do job.do `\"x\"' `\"a b\"' `\"a b\"' `\"other.dta\"' "},
        {{"job.do", "say \"hi\""}, 1, 0, "do job.do `\"say \"hi\"\"' "},
        {{"korva:use", "a.dta"}, 0, 1, "use a.dta "},
        // Without -webexec the scheme is no command word.
        {{"korva:use", "a.dta"}, 0, 0, "use `\"korva:use\"' use a.dta "},
    };
    for (const row &r : rows) {
        settings_scope scope;
        std::vector<char *> argv;
        std::vector<std::string> copy = r.args;
        for (std::string &s : copy)
            argv.push_back(s.data());
        kernel_switches sw;
        sw.batch = r.batch;
        sw.strip_url = (uint8_t)r.strip;
        SCOPED_TRACE(r.command);
        std::string cmd = "stale";
        EXPECT_EQ(startup_first_command((int)argv.size(), argv.data(), sw, cmd, nullptr), 0);
        EXPECT_EQ(cmd, r.command);
    }
}

// A file name reaches its command as itself, or start-up refuses it: no
// typed-ahead line holds a line end, a key byte or a live macro reference.
TEST(FirstCommand, NamesReachTheCommandOrAreRefused)
{
    struct row {
        std::vector<std::string> args;
        int rc;
        const char *command;
    };
    const row rows[] = {
        {{"my \"best\" data.dta"}, 0, "use `\"my \"best\" data.dta\"' "},
        {{"a\\b\\.dta"}, 0, "use `\"a\\b\\.dta\"' "},
        {{"a\\\\b.dta"}, 198, ""},
        {{"x\rshell touch kq.dta"}, 198, ""},
        {{"x\nshell touch kq.dta"}, 198, ""},
        {{"c`=filewrite(\"p\",\"x\")'.dta"}, 198, ""},
        {{"c\\`=filewrite(\"p\",\"x\")'.dta"}, 198, ""},
        {{"$HOME.do"}, 198, ""},
        {{"x\"' y.gph"}, 198, ""},
        {{"x\x06" "2.dta"}, 198, ""},
        {{"\"x\ny.dta\""}, 198, ""},
        // An operand after a command word goes in by the path rule too.
        {{"display", "1\rshell touch kq"}, 198, ""},
        {{"display", "`=1+1'"}, 198, ""},
        // Names of no known ending (a dataset of another kind, a do-file
        // named without its ending).
        {{"m`=filewrite(\"pwned\",\"x\")'.csv"}, 198, ""},
        {{"m`=filewrite(\"pwned\",\"x\")'.xlsx"}, 198, ""},
        {{"m`=filewrite(\"pwned\",\"x\")'.txt"}, 198, ""},
        {{"m`=filewrite(\"pwned\",\"x\")'"}, 198, ""},
        {{"x;shell touch kq.csv"}, 0, "use `\"x;shell touch kq.csv\"' "},
        {{"do", "g`=filewrite(\"pwned\",\"x\")'"}, 198, ""},
        {{"run", "$(touch kq)"}, 198, ""},
        // Arguments after the do-file are escaped, not refused: args gets
        // the backquote, the dollar sign and the line end as they are.
        {{"do", "job.do", "a`=filewrite(\"pwned\",\"x\")'.csv"}, 0,
         "do job.do `\"a\\`=filewrite(\"pwned\",\"x\")'.csv\"' "},
        {{"do", "job.do", "$(touch kq) $x"}, 0, "do job.do `\"\\$(touch kq) \\$x\"' "},
        {{"do", "job.do", "a\nb\rc"}, 0, "do job.do `\"a`=char(10)'b`=char(13)'c\"' "},
        // Compound quotes that do not pair up cannot be one string.
        {{"do", "job.do", "\"' + string(filewrite(\"pwned\",\"x\")) + `\""}, 198, ""},
    };
    for (const row &r : rows) {
        settings_scope scope;
        std::vector<char *> argv;
        std::vector<std::string> copy = r.args;
        for (std::string &s : copy)
            argv.push_back(s.data());
        kernel_switches sw;
        sw.batch = 0;
        std::string cmd = "stale", refused;
        EXPECT_EQ(startup_first_command((int)argv.size(), argv.data(), sw, cmd, &refused), r.rc) << r.args.back();
        EXPECT_EQ(cmd, r.command) << r.args.back();
        EXPECT_EQ(refused, r.rc ? r.args.back() : std::string()) << r.args.back();
    }
}

// An update instance gets its update command as one argument, which goes
// in as it is: the update guard then runs it only in the form the update
// writes (a line end is still refused).
TEST(FirstCommand, UpdateInstanceKeepsItsCommand)
{
    struct row {
        std::string arg;
        int rc;
        const char *command;
    };
    const row rows[] = {
        {"update all, from(\"/srv/korva\") force", 0, "update all, from(\"/srv/korva\") force "},
        {"update all\rshell touch kq", 198, ""},
    };
    for (const row &r : rows) {
        settings_scope scope;
        ksettings.on_update_restart = 1;
        std::string copy = r.arg;
        char *argv[] = {copy.data()};
        kernel_switches sw;
        std::string cmd = "stale";
        EXPECT_EQ(startup_first_command(1, argv, sw, cmd, nullptr), r.rc) << r.arg;
        EXPECT_EQ(cmd, r.command) << r.arg;
    }
}

}  // namespace
