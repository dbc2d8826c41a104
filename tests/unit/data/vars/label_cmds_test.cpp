// label save when the file cannot be written completely, and which
// value-label sets the label languages still use.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/label_lang.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A stat failure of whatever cause counts as absent.
bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs _label with the rest of the line.
int run_label(const std::string &args)
{
    // Static, so the text handed to the parse context still exists after this function returns.
    // The next call overwrites it, and snprintf cuts arguments beyond 4095 characters.
    static char line[4096];
    std::snprintf(line, sizeof line, "%s", args.c_str());
    parse_ctx_point(&interp.parse, line);
    return cmd_label(0);
}

// Gives each test a fresh temporary directory and a value-label set "big" with values 1 to 200.
// The label texts alone come to 200 * 22 = 4400 characters, well over the 1000-byte file limit one
// test imposes.
class LabelSave : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        ASSERT_EQ(mac_capacity_ensure(), 0);
        ASSERT_EQ(syntax_ctx_ensure(&syntax_global), 0);
        nobj_free_kind(VLAB_KIND);
        interp.break_flag = 0;
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char tmpl[] = "/tmp/korva_labsave_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        vlab_set *set = vlab_new_empty("big");
        // vlab_put hands back the set to go on with, so its result replaces the pointer. A null
        // ends the loop and is caught by the assertion below.
        for (int i = 1; i <= 200 && set; ++i) set = vlab_put(set, i - 1, i, "a label of some length");
        ASSERT_NE(set, nullptr);
    }
    void TearDown() override
    {
        nobj_free_kind(VLAB_KIND);
        // The files go first because rmdir removes only an empty directory. Removing one that was
        // never written just fails, and the result is ignored.
        std::remove((dir + "/whole.do").c_str());
        std::remove((dir + "/cut.do").c_str());
        rmdir(dir.c_str());
    }
};

TEST_F(LabelSave, AFailedWriteLeavesNoFile)
{
    {
        err_capture cap;
        EXPECT_EQ(run_label("save big using " + dir + "/whole"), 0);
        EXPECT_EQ(cap.text(), "file " + dir + "/whole.do saved\n");
    }
    EXPECT_TRUE(exists(dir + "/whole.do"));

    // A file-size limit makes the writes fail part way through the set.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ would end the test process; while it is ignored, a write past the limit
    // returns an error that the command can handle.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops, so the process may raise it again without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int rc;
    std::string shown;
    {
        err_capture cap;
        rc = run_label("save big using " + dir + "/cut");
        shown = cap.text();
    }
    // Restored before the checks, so that neither their output nor later tests run under the small
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(rc, 691);
    EXPECT_EQ(shown.find("saved"), std::string::npos) << shown;
    EXPECT_FALSE(exists(dir + "/cut.do"));
}

TEST_F(LabelSave, CopiesForEstimationResultsAreTheirOwnKind)
{
    EXPECT_EQ(run_label("copy big fv, eclass"), 0);
    void *copy = nobj_find_payload("fv", 60);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(nobj_record(copy)->short2, 20);
    EXPECT_EQ(nobj_find_payload("fv", VLAB_KIND), nullptr);
    const vlab_set *src = vlab_find("big");
    // Equal lengths must hold before memcmp reads that many bytes from both records.
    ASSERT_EQ(nobj_record(copy)->length, nobj_record(const_cast<vlab_set *>(src))->length);
    EXPECT_EQ(std::memcmp(copy, src, nobj_record(copy)->length), 0);
    {
        err_capture cap;
        EXPECT_EQ(run_label("copy big fv, eclass"), 110);
        EXPECT_EQ(cap.text(), "label fv already defined\n");
    }
    EXPECT_EQ(run_label("copy big fv, eclass replace"), 0);
    // TearDown frees only VLAB_KIND, so the copy stored under kind 60 has to be freed here.
    nobj_free_kind(60);
}

class LangUse : public StoreTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the lines below use its store.
        StoreTest::SetUp();
        nobj_free_kind(NOBJ_CHAR);
        add(ST_BYTE, "x");
        add(ST_BYTE, "y");
        std::snprintf(dsa_slot(s->lbl, 0), DSA_LBL_SLOT, "%s", "current");
    }
    void TearDown() override
    {
        nobj_free_kind(NOBJ_CHAR);
        StoreTest::TearDown();
    }
};

TEST_F(LangUse, SetsOfTheCurrentAndOfParkedLanguages)
{
    EXPECT_TRUE(vlab_used_by_language("current"));
    EXPECT_FALSE(vlab_used_by_language("parked"));
    // The name is now recorded on y, but it counts only once _lang_list holds more than one
    // language.
    ASSERT_EQ(char_set("y", "_lang_l_fr", "parked"), 0);
    // With one language the parked characteristics are leftovers.
    ASSERT_EQ(char_set("_dta", "_lang_list", "default"), 0);
    EXPECT_FALSE(vlab_used_by_language("parked"));
    ASSERT_EQ(char_set("_dta", "_lang_list", "  default fr"), 0);
    EXPECT_TRUE(vlab_used_by_language("parked"));
    // Names are compared whole; a prefix does not match.
    EXPECT_FALSE(vlab_used_by_language("park"));
    EXPECT_FALSE(vlab_used_by_language("other"));
    // Only characteristics named _lang_l_ count.
    ASSERT_EQ(char_set("x", "_lang_v_fr", "other"), 0);
    EXPECT_FALSE(vlab_used_by_language("other"));
}

TEST_F(LangUse, DamagedCharacteristicsRepairThemselves)
{
    EXPECT_EQ(lang_current(), "default");
    EXPECT_STREQ(char_get("_dta", "_lang_list", nullptr), "default");
    ASSERT_EQ(char_set("_dta", "_lang_c", "not a name"), 0);
    EXPECT_EQ(lang_current(), "default");
    EXPECT_STREQ(char_get("_dta", "_lang_c", nullptr), "default");
    // "1bad" is dropped and "a-b" splits into "a" and "b", leaving five names to sort.
    ASSERT_EQ(char_set("_dta", "_lang_list", "zz 1bad default a-b en"), 0);
    EXPECT_EQ(lang_list_sorted(), (std::vector<std::string>{"a", "b", "default", "en", "zz"}));
    // With _lang_c gone, the five-name list is not kept either: it falls back to "default" alone.
    ASSERT_EQ(char_set("_dta", "_lang_c", nullptr), 0);
    EXPECT_EQ(lang_current(), "default");
    EXPECT_EQ(lang_list_sorted(), (std::vector<std::string>{"default"}));
}

}  // namespace
