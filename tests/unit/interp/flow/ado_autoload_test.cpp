/*
 * Tests how a command is autoloaded from an ado file, how the cache of loaded programs is trimmed,
 * and how the system folders and macros are set up. The code under test works on the globals
 * interp, ado and sysdirs, so the two fixtures and cache_scope save the fields they replace and
 * put them back afterwards. Autoload tests set a command word and then call ado_autoload, while
 * cache tests plant programs with add_program and look at which ones survive. Folders are built in
 * a temporary tree, so no installed files are needed.
 */
#include "kernel/interp/flow/ado_autoload.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/store/program_store.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

// A command line and a state of the interpreter to autoload from.
class Autoload : public temp_tree {
protected:
    // Owns the buffer that interp.cmdline points to during a test. TearDown must put the old
    // pointer back before this vector is destroyed.
    std::vector<char> line = std::vector<char>(4096);
    char *saved_line = nullptr;
    uint64_t saved_cap = 0;
    sysdir_state saved_dirs;
    void SetUp() override
    {
        temp_tree::SetUp();
        saved_line = interp.cmdline;
        saved_cap = interp.line_cap;
        saved_dirs = sysdirs;
        interp.cmdline = line.data();
        interp.line_cap = line.size();
        std::strcpy(interp.cmdline, "foo a b");
        // Offset 4 is the "a" after "foo ", the place where parsing stands once the command word
        // has been read.
        parse_ctx_point(&interp.parse, interp.cmdline + 4);
        mkdir_("base");
        sysdirs.base = at("base") + "/";
        sysdirs.macro_ready = false;
        // The search path is reduced to this one entry, and the base folder behind it lies in the
        // temporary tree.
        sysdirs.startup_adopath = "BASE";
    }
    void TearDown() override
    {
        interp.cmdline = saved_line;
        interp.line_cap = saved_cap;
        sysdirs = saved_dirs;
        temp_tree::TearDown();
    }
    void word(const char *w) { std::snprintf(interp.command_word, sizeof interp.command_word, "%s", w); }
};

TEST_F(Autoload, RefusedNames)
{
    // The first name has 33 letters; the others each contain a character that a command name may
    // not have. The literal with \xFF is split in two because "abc" would otherwise be read as
    // more hexadecimal digits.
    const char *bad[] = {"abcdefghijklmnopqrstuvwxyzabcdefg", "a.b", "x{y}", "\xFF" "abc", "q-r"};
    for (const char *w : bad) {
        SCOPED_TRACE(w);
        word(w);
        EXPECT_EQ(ado_autoload("ado", 1), 199);
        EXPECT_EQ(ado_autoload("class", 0), 199);
    }
    // A well-formed name with no file behind it gives the same 199. The nesting count must be back
    // at zero after these failures.
    word("nosuchcommand");
    EXPECT_EQ(ado_autoload("ado", 1), 199);
    EXPECT_EQ(ado.nesting, 0);
}

TEST_F(Autoload, LineAndWordComeBackAfterTheLoad)
{
    // Ado files are looked up in a folder named after their first letter, so "foo" is found as
    // f/foo.ado below the base.
    mkdir_("base/f");
    write("base/f/foo.ado", "program foo\nend\n");
    word("foo");
    int rc = ado_autoload("ado", 1);
    EXPECT_NE(rc, 0);  // this build has no do-file runner: the run fails
    // The load uses the interpreter's own line and word, so they have to be restored even when the
    // run fails. The parse position must again point into the same buffer, not into a copy of the
    // text.
    EXPECT_STREQ(interp.cmdline, "foo a b");
    EXPECT_STREQ(interp.command_word, "foo");
    EXPECT_EQ(interp.parse.position, interp.cmdline + 4);
    EXPECT_EQ(ado.nesting, 0);
    EXPECT_EQ(ado.file_id, 0);
    EXPECT_EQ(nobj_find_payload("0", 12), nullptr);  // the saved state is gone
}

// Plants a program whose payload is size bytes long, which is what it weighs in the cache. The
// payload is zeroed and then read as program_cache_fields, so size must be at least the size of
// that struct. Returns null if the allocation fails.
void *add_program(const char *name, int32_t file_id, int32_t stamp, size_t size, const char *scope = "",
                  uint8_t file_scope = 0, uint8_t running = 0)
{
    void *p = nobj_alloc(name, NOBJ_PROGRAM, 0, size);
    if (!p) return nullptr;
    std::memset(p, 0, size);
    auto *f = static_cast<program_cache_fields *>(p);
    f->file_id = file_id;
    f->last_use = stamp;
    f->running = running;
    f->file_scope = file_scope;
    std::snprintf(f->scope, sizeof f->scope, "%s", scope);
    return p;
}

// The initializers take the old values at construction, so a test has to declare this before it
// changes anything. The destructor also frees the programs that the test planted.
struct cache_scope {
    int32_t clock = interp.use_clock, size = ado.adosize, id = ado.file_id;
    ~cache_scope()
    {
        interp.use_clock = clock;
        ado.adosize = size;
        ado.file_id = id;
        nobj_free_kind(NOBJ_PROGRAM);
    }
};

TEST(AdoCache, OldestDroppedUntilUnderTheLimit)
{
    cache_scope cs;
    nobj_free_kind(NOBJ_PROGRAM);
    ado.adosize = 10;
    interp.use_clock = 100;
    ASSERT_NE(add_program("p1", 10, 11, 6000), nullptr);
    ASSERT_NE(add_program("p2", 20, 21, 6000), nullptr);
    ASSERT_NE(add_program("p3", 30, 31, 6000), nullptr);
    // A file id of 0 marks a program that came from no file.
    ASSERT_NE(add_program("mine", 0, 1, 6000), nullptr);  // typed in: never part of the cache
    ado.file_id = 30;
    // The cached programs weigh 3 x 6000 = 18000. "p1" has the oldest stamp, 11, and goes first;
    // the remaining 12000 are still over the limit, so "p2" with stamp 21 follows. "p3" is the
    // newest and belongs to the file in ado.file_id.
    ado_cache_trim();
    EXPECT_EQ(nobj_find_payload("p1", NOBJ_PROGRAM), nullptr);
    EXPECT_EQ(nobj_find_payload("p2", NOBJ_PROGRAM), nullptr);
    EXPECT_NE(nobj_find_payload("p3", NOBJ_PROGRAM), nullptr);
    EXPECT_NE(nobj_find_payload("mine", NOBJ_PROGRAM), nullptr);
}

TEST(AdoCache, RunningProgramsAndFileRunsStay)
{
    cache_scope cs;
    nobj_free_kind(NOBJ_PROGRAM);
    ado.adosize = 10;
    interp.use_clock = 100;
    // No program below has this file id, so none is kept for belonging to the current file.
    ado.file_id = 99;
    // Has the oldest stamp of all, 5, and would go first if it were not marked as running.
    ASSERT_NE(add_program("busy", 10, 5, 6000, "", 0, 1), nullptr);
    // A file with a main program and a helper; the helper ran recently.
    ASSERT_NE(add_program("mainp", 20, 6, 3000, "", 1), nullptr);
    // Shares file id 20 with "mainp" and names it as its scope, so the two are treated as one run.
    // The run's age is its latest use, 50, and not the 6 of its main program.
    ASSERT_NE(add_program("helper", 20, 50, 3000, "mainp", 1), nullptr);
    ASSERT_NE(add_program("older", 30, 40, 6000), nullptr);
    ado_cache_trim();
    EXPECT_NE(nobj_find_payload("busy", NOBJ_PROGRAM), nullptr);
    EXPECT_EQ(nobj_find_payload("older", NOBJ_PROGRAM), nullptr);  // stamp 40 < the run's 50
    // Still over the limit: the run goes as one.
    EXPECT_EQ(nobj_find_payload("mainp", NOBJ_PROGRAM), nullptr);
    EXPECT_EQ(nobj_find_payload("helper", NOBJ_PROGRAM), nullptr);
}

TEST(AdoCache, DropUnusedKeepsRunningAndTypedPrograms)
{
    cache_scope cs;
    nobj_free_kind(NOBJ_PROGRAM);
    ASSERT_NE(add_program("a", 10, 1, 200), nullptr);
    ASSERT_NE(add_program("b", 10, 1, 200, "", 0, 1), nullptr);
    ASSERT_NE(add_program("c", 0, 1, 200), nullptr);
    // Unlike trimming, this looks at neither size nor stamp. "a" goes although it shares file id
    // 10 with the running "b", and "c" stays because its file id is 0.
    program_drop_unused();
    EXPECT_EQ(nobj_find_payload("a", NOBJ_PROGRAM), nullptr);
    EXPECT_NE(nobj_find_payload("b", NOBJ_PROGRAM), nullptr);
    EXPECT_NE(nobj_find_payload("c", NOBJ_PROGRAM), nullptr);
    EXPECT_FALSE(program_drop("zz"));  // nothing of that name to drop
}

class SysDirs : public temp_tree {
protected:
    sysdir_state saved;
    std::string old_home;
    bool had_home = false;
    void SetUp() override
    {
        temp_tree::SetUp();
        saved = sysdirs;
        setenv("KORVA_HOME", root.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KORVA_HOME");
        sysdirs = saved;
        temp_tree::TearDown();
    }
};

TEST_F(SysDirs, BaseNeedsTheMarker)
{
    EXPECT_EQ(sysdir_base_check(), 2);
    // The marker's presence is enough to turn the result from 2 to 0; no text is passed for it.
    write("iskorva.150");
    ASSERT_EQ(sysdir_base_check(), 0);
    EXPECT_EQ(sysdirs.korva, root + "/");
    // The folders are derived from sysdirs.korva, which the check above has just filled in, so the
    // order matters. The personal folders keep their "~" unexpanded.
    ASSERT_EQ(sysdirs_init(), 0);
    EXPECT_EQ(sysdirs.base, root + "/ado/base/");
    EXPECT_EQ(sysdirs.site, root + "/ado/site/");
    EXPECT_EQ(sysdirs.updates, root + "/ado/updates/");
    EXPECT_EQ(sysdirs.personal, "~/ado/personal/");
    EXPECT_EQ(sysdirs.oldplace, "~/ado/");
    // Replaces the root with an overlong one, which sysdirs_init must refuse instead of building
    // folders from it.
    sysdirs.korva = std::string(5280, 'a');
    EXPECT_NE(sysdirs_init(), 0);
}

TEST_F(SysDirs, PlusPrefersAnExistingLegacyFolder)
{
    std::string old = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", root.c_str(), 1);
    // The first folder is chosen only if it exists. HOME decides where "~" is looked up, but the
    // returned path keeps the "~" as given.
    EXPECT_STREQ(sysdir_plus_choose("~/legacy/", "~/ado/plus/"), "~/ado/plus/");
    mkdir_("legacy");
    EXPECT_STREQ(sysdir_plus_choose("~/legacy/", "~/ado/plus/"), "~/legacy/");
    setenv("HOME", old.c_str(), 1);
}

TEST_F(SysDirs, SystemMacros)
{
    // The macro table needs its capacity before sysvals_init can store anything in it.
    ASSERT_EQ(mac_capacity_ensure(), 0);
    sysdirs.init_rc = -1;
    sysdirs.startup_adopath.clear();
    setenv("S_ADO", "BASE;/x", 1);
    write("iskorva.150");
    EXPECT_EQ(sysvals_init(), 0);
    // The variable can go as soon as sysvals_init has run, since the value now lives in the macro.
    unsetenv("S_ADO");
    EXPECT_STREQ(mac_value("S_OS"), "Unix");
    EXPECT_STREQ(mac_value("S_ADO"), "BASE;/x");  // the environment replaces the default verbatim
    EXPECT_STREQ(mac_value("S_level"), "95");
    EXPECT_STREQ(mac_value("F2"), "describe;");
    ASSERT_NE(mac_value("S_MACH"), nullptr);
    EXPECT_GT(std::strlen(mac_value("S_OSDTL")), 0u);
    EXPECT_TRUE(sysdirs.macro_ready);
    // Macros are not part of what the fixture restores, so this one is emptied by hand.
    mac_store("S_ADO", "");
}

}  // namespace
