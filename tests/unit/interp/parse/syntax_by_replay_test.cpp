// The by-replay record: the first by-group's parse is saved as "symbol" and
// later groups get it back without reading their line; the last group
// frees it; a later group without a saved parse gets an empty one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

namespace {

constexpr int KIND_SYMBOL = 3;

class ByReplay : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
        add(ST_DOUBLE, "a");
        add(ST_DOUBLE, "b");
        add(ST_DOUBLE, "c");
        ASSERT_EQ(dsa_add_obs(s, 10, 1), 0);
        dsa_mirror_load(s);
        ASSERT_EQ(syntax_ctx_init(&ctx), 0);
    }
    void TearDown() override
    {
        nobj_free(nobj_find("symbol", KIND_SYMBOL, nullptr));
        interp.by_phase = 0;
        interp.by_last_group = 1;
        syntax_ctx_free(&ctx);
        StoreTest::TearDown();
    }
    // Parses line in the given by phase over observations first..last, as
    // the by prefix narrows them.
    int parse(const char *line, int phase, int64_t first, int64_t last, bool last_group)
    {
        text = line;
        syntax_ctx_reset(&ctx);
        ctx.by_setting = SYNTAX_ALLOWED;
        ctx.options_setting = SYNTAX_ALLOWED;
        ctx.fv_setting = fv_setting;
        interp.by_phase = phase;
        interp.by_last_group = last_group ? 1 : 0;
        interp.obs_base_first = first;
        interp.obs_base_last = last;
        parse_ctx_point(&pc, text.data());
        err_capture cap;
        const int rc = syntax_parse(&pc, &ctx);
        msg = cap.text();
        return rc;
    }
    std::vector<int> vars() const { return std::vector<int>(ctx.varlist, ctx.varlist + ctx.var_count); }
    std::vector<std::string> options() const
    {
        std::vector<std::string> o;
        for (int i = 0; i < ctx.option_count; ++i) o.push_back(std::string(ctx.options[i], 3));
        return o;
    }

    syntax_ctx ctx{};
    uint8_t fv_setting = SYNTAX_NOT_ALLOWED;
    parse_ctx pc{};
    std::string text, msg;
};

TEST_F(ByReplay, LaterGroupsGetTheFirstParseBack)
{
    ASSERT_EQ(parse("a (b c) if a > 1, opt xyz", 1, 1, 4, false), 0) << msg;
    int32_t n = -1;
    ASSERT_NE(nobj_find("symbol", KIND_SYMBOL, &n), nullptr);
    EXPECT_EQ(n, 3);
    const std::vector<int> first_vars = vars();
    const std::vector<std::string> first_opts = options();
    EXPECT_EQ(first_vars, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ctx.first, 1);
    EXPECT_EQ(ctx.last, 4);

    // A later group does not read its line: even an invalid text replays.
    ASSERT_EQ(parse("nonsense ((", 2, 5, 8, false), 0) << msg;
    EXPECT_EQ(vars(), first_vars);
    EXPECT_EQ(options(), first_opts);
    EXPECT_EQ(ctx.group_count, 1);
    EXPECT_EQ(ctx.group_start[0], 1);
    EXPECT_EQ(ctx.group_start[1], 3);
    EXPECT_EQ(ctx.has_varlist, 1);
    EXPECT_EQ(ctx.has_if, 1);
    EXPECT_EQ(ctx.has_weight, 0);
    EXPECT_GE(ctx.if_expr->code_last, 0);
    EXPECT_EQ(ctx.first, 5);
    EXPECT_EQ(ctx.last, 8);
    EXPECT_NE(nobj_find("symbol", KIND_SYMBOL, nullptr), nullptr);

    // The last group frees the record.
    ASSERT_EQ(parse("", 2, 9, 10, true), 0) << msg;
    EXPECT_EQ(vars(), first_vars);
    EXPECT_EQ(nobj_find("symbol", KIND_SYMBOL, nullptr), nullptr);
}

TEST_F(ByReplay, EmptyVarlistAndLostRecord)
{
    ASSERT_EQ(parse(", opt", 1, 1, 5, false), 0) << msg;
    int32_t n = -1;
    ASSERT_NE(nobj_find("symbol", KIND_SYMBOL, &n), nullptr);
    EXPECT_EQ(n, 3);  // no varlist typed: every variable
    nobj_free(nobj_find("symbol", KIND_SYMBOL, nullptr));

    // Without a saved parse (the first group's failed, under rc0) a later
    // group parses the line itself, as the first group did, rather than
    // running the command on an empty parse with no varlist or condition.
    ctx.group_count = 2;
    ASSERT_EQ(parse("a b", 2, 6, 10, true), 0) << msg;
    EXPECT_EQ(ctx.var_count, 2);
    EXPECT_EQ(ctx.option_count, 0);
    EXPECT_EQ(ctx.has_varlist, 1);
    EXPECT_EQ(ctx.has_if, 0);
    EXPECT_EQ(ctx.has_weight, 0);
    EXPECT_EQ(nobj_find("symbol", KIND_SYMBOL, nullptr), nullptr) << "the last group keeps no record";
}

// A factor-variable list of the first group waits in slot 19 as "varlist";
// every group works on a copy in slot 0 but the last, which uses it up.
TEST_F(ByReplay, FactorVariableListsAreKeptForLaterGroups)
{
    fv_setting = 1;
    auto kept = [] { return static_cast<fvlist *>(nobj_find_payload("varlist", FVK_TOC + 19)); };
    ASSERT_EQ(parse("i.a b", 1, 1, 3, false), 0) << msg;
    fvlist *saved = kept();
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(ctx.fvlist, nullptr);
    EXPECT_NE(ctx.fvlist, saved);
    EXPECT_EQ(fvlist_slot(ctx.fvlist), 0);
    EXPECT_EQ(ctx.fvlist->n_terms, 2);
    EXPECT_EQ(vars(), (std::vector<int>{2, 1}));

    ASSERT_EQ(parse("nonsense that is not read", 2, 4, 6, false), 0) << msg;
    ASSERT_NE(ctx.fvlist, nullptr);
    EXPECT_NE(ctx.fvlist, saved);
    EXPECT_EQ(ctx.fvlist->n_terms, 2);
    EXPECT_EQ(kept(), saved);

    ASSERT_EQ(parse("nonsense", 2, 7, 10, true), 0) << msg;
    EXPECT_EQ(ctx.fvlist, saved);
    EXPECT_EQ(fvlist_slot(saved), 0);
    EXPECT_EQ(kept(), nullptr);
    EXPECT_EQ(nobj_find("symbol", KIND_SYMBOL, nullptr), nullptr);
    fvlist_reset_slot(&ctx, 0);
}

}  // namespace
