// An expression compiled from its text for unit tests, with what the
// compile printed, and its value (a number or a string's bytes) for
// observation 1.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/strval.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/kmcl/kmcl_capture.h"

struct compiled {
    std::unique_ptr<compiled_expr> e{new compiled_expr()};
    int rc = 0;
    std::vector<std::string> shown;
    // expect: the kind the caller asks for (EXPR_EXPECT_NUMERIC ...).
    explicit compiled(const std::string &text, int expect = EXPR_EXPECT_NUMERIC)
    {
        std::memset(e.get(), 0, sizeof(compiled_expr));
        expr_reset(e.get());
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back(0);
        parse_ctx ctx{};
        parse_ctx_point(&ctx, buf.data());
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        rc = expr_compile_text(&ctx, buf.data(), e.get(), expect);
        shown = kmcl_capture_end(&cap);
    }
    ~compiled() { expr_free_values(e.get()); }
    double value() { return expr_eval_scalar(e.get(), 1); }
    // The bytes of a string result.
    std::string text()
    {
        strval v = nullptr;
        expr_eval_value(e.get(), 1, &v);
        std::string s(strval_data(v), static_cast<size_t>(strval_length(v)));
        strval_free(e->pool_id, v);
        return s;
    }
};
