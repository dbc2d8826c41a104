// The expression compiler and evaluator. The first byte chooses the
// expected kind, the bracket switch and the name table; the rest is the
// expression. Compiled against the current (empty) dataset it is also
// evaluated once for observation 1; against a small name table of
// variables that hold no data it is compiled only.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/matrix/ops/expr_matrix_ops.h"
#include "kernel/interp/core/parse_ctx.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    if (size < 1)
        return 0;
    fuzz::output_sink sink;
    static const int kinds[] = {EXPR_EXPECT_NUMERIC, EXPR_EXPECT_STRING, EXPR_EXPECT_EITHER, EXPR_EXPECT_EITHER};
    int expected = kinds[data[0] & 3];
    int stop_at_bracket = (data[0] >> 2) & 1;
    bool with_names = (data[0] >> 3) & 1;
    static std::vector<char> table = [] {
        static const char *const names[] = {"x", "y", "price", "make", "x1", "_tmp"};
        std::vector<char> t(sizeof names / sizeof names[0] * EXPR_NAME_SLOT, '\0');
        for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
            std::strcpy(&t[i * EXPR_NAME_SLOT], names[i]);
        return t;
    }();
    std::string text = fuzz::text_of(data + 1, size - 1);
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');

    std::unique_ptr<compiled_expr> e(new compiled_expr());
    std::memset(e.get(), 0, sizeof(compiled_expr));
    expr_reset(e.get());
    parse_ctx ctx{};
    parse_ctx_point(&ctx, line.data());
    int rc = with_names ? expr_compile(&ctx, e.get(), expected, stop_at_bracket, 0, table.data(),
                                       static_cast<int>(table.size() / EXPR_NAME_SLOT))
                        : expr_compile(&ctx, e.get(), expected, stop_at_bracket, 0, "", 0);
    if (ctx.position < line.data() || ctx.position > line.data() + text.size())
        __builtin_trap();
    if (rc == 0 && !with_names) {
        e->range_first = e->range_last = e->group_first = e->group_last = 1;
        if (e->result_kind == EXPR_RESULT_NUMERIC) {
            expr_eval_scalar(e.get(), 1);
        } else if (e->result_kind == EXPR_RESULT_STRING) {
            char buf[EXPR_STRING_BUF];
            expr_eval_string(e.get(), 1, buf);
            if (std::memchr(buf, '\0', sizeof buf) == nullptr)
                __builtin_trap();
        }
        expr_drop_temp_matrices();
    }
    expr_reset(e.get());
    return 0;
}
