// The Data Editor's filters (see the header).
#include "kernel/winhost/window/browse_filter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/winhost/window/browse_cmd.h"

namespace {

// Observations evaluated per pass of the filter: the values of one pass
// are held at once, so the work memory does not grow with the dataset.
constexpr int64_t EVAL_CHUNK = 1 << 16;

std::string trimmed(const char *a, const char *b)
{
    while (a < b && (*a == ' ' || *a == '\t')) ++a;
    while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
    return std::string(a, b);
}

// Appends to rows the observations first..last for which the condition
// holds (every one without a condition); false on Break.
bool keep_passing(syntax_ctx *sc, int64_t first, int64_t last, int64_t *kept, int64_t *rows)
{
    compiled_expr *cond = sc->has_if ? sc->if_expr : nullptr;
    if (!cond) {
        for (int64_t o = first; o <= last; ++o) rows[(*kept)++] = o;
        return true;
    }
    std::vector<double> vals((size_t)std::min<int64_t>(EVAL_CHUNK, last - first + 1));
    for (int64_t a = first; a <= last; a += EVAL_CHUNK) {
        if (interp.break_flag) return false;
        const int64_t b = std::min(last, a + EVAL_CHUNK - 1);
        // A failed evaluation counts as false, as count and list take it.
        if (expr_eval_obs_range(sc, cond, a, b, vals.data(), par_processors()) != 0) {
            for (int64_t o = a; o <= b; ++o)
                if (expr_eval_obs(sc, cond, o) != 0.0) rows[(*kept)++] = o;
            continue;
        }
        for (int64_t o = a; o <= b; ++o)
            if (vals[(size_t)(o - a)] != 0.0) rows[(*kept)++] = o;
    }
    return true;
}

}  // namespace

int browse_read_arguments(browse_args *a)
{
    *a = browse_args{};
    if (int rc = browse_parse_arguments(&a->show_labels)) return rc;
    const syntax_ctx *sc = &syntax_global;
    if (sc->has_if && sc->if_expr->text_start && sc->if_expr->text_end)
        a->if_exp = trimmed(sc->if_expr->text_start, sc->if_expr->text_end);
    if (sc->has_in) {
        a->has_in = true;
        a->in_range = sc->in_text;
        if (a->in_range.size() + 1 >= (size_t)SYNTAX_IN_TEXT_SIZE)
            a->in_range = std::to_string(sc->first) + "/" + std::to_string(sc->last);
    }
    if (sc->has_varlist && sc->var_count > 0) a->vars.assign(sc->varlist, sc->varlist + sc->var_count);
    return 0;
}

int browse_filter_rows(const char *text, int64_t *(*rows_for)(void *ctx, int64_t len), void *ctx, int64_t *kept,
                       browse_filter_result *result)
{
    *kept = 0;
    *result = BROWSE_FILTER_ALL;
    auto sc = std::make_unique<syntax_ctx>();
    if (int rc = syntax_ctx_init(sc.get())) return rc;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    // Nothing the parse or the evaluation says is shown; the interpreter's
    // parse context reads the filter and is put back on every way out.
    const uint8_t quiet = interp.quiet_level, level = interp.output_level;
    interp.quiet_level = 5;
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    std::vector<char> line(text, text + std::strlen(text) + 1);
    parse_ctx_point(&interp.parse, line.data());
    const int rc = syntax_parse(&interp.parse, sc.get());
    const int64_t first = sc->first, last = sc->last;
    if (rc == 0 && (sc->has_if || sc->has_in) && last >= first && first >= 1) {
        int64_t *rows = rows_for(ctx, last - first + 1);
        if (!rows) {
            *result = BROWSE_FILTER_NO_MEMORY;
        } else {
            keep_passing(sc.get(), first, last, kept, rows);
            *result = BROWSE_FILTER_KEPT;
        }
    }
    parse_ctx_restore(&interp.parse, &saved);
    interp.quiet_level = quiet;
    interp.output_level = level;
    syntax_ctx_free(sc.get());
    return rc;
}
