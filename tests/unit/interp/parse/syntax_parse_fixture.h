// A fixture for the command-line parsers over a small dataset: the macro
// store ready, a context of its own, and parse(), which runs the parser
// Parse on a line after the settings a test applies, giving the code and
// the message printed. A test's SetUp adds its variables, then calls
// start() with the observation count.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/varlist_parse.h"  // the parse and syntax contexts
#include "tests/unit/data/dsa_test_util.h"
#include "tests/unit/interp/err_capture.h"

template <int (*Parse)(parse_ctx *, syntax_ctx *)>
class SyntaxParseTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(mac_capacity_ensure(), 0);
    }
    // n observations, the dataset mirrored and the context made.
    void start(int64_t n)
    {
        ASSERT_EQ(dsa_add_obs(s, n, 1), 0);
        dsa_mirror_load(s);
        ASSERT_EQ(syntax_ctx_init(&ctx), 0);
    }
    void TearDown() override
    {
        syntax_ctx_free(&ctx);
        StoreTest::TearDown();
    }
    template <class F>
    std::pair<int, std::string> parse(const char *line, F setup)
    {
        text = line;
        syntax_ctx_reset(&ctx);
        setup(ctx);
        parse_ctx_point(&pc, text.data());
        err_capture cap;
        int rc = Parse(&pc, &ctx);
        return {rc, cap.text()};
    }
    std::pair<int, std::string> parse(const char *line)
    {
        return parse(line, [](syntax_ctx &) {});
    }
    std::vector<int> vars() const { return std::vector<int>(ctx.varlist, ctx.varlist + ctx.var_count); }

    syntax_ctx ctx{};
    parse_ctx pc{};
    std::string text;
};
