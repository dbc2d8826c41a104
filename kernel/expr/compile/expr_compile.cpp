// Compiled expressions: the record's life cycle, the compile entry points,
// the check of the result kind, error returns and the referenced-variable
// collector.
#include "kernel/expr/compile/expr_compile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/expr/compile/expr_scan.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"

// Turns expression text into a compiled_expr and manages what that record owns. The public entry
// points empty the record and set the switches in expr_cs; compile_from then scans the text into a
// scratch copy, and expr_compile_text runs the parser on that copy and checks the kind of the
// result. The parser finds the record through the current frame in expr_cs, so one compile at a
// time uses this state. A nonzero code passes straight up through these layers. The collector at
// the end is a separate growable list that a record may point to in order to learn which variables
// it reads.
expr_compile_state expr_cs;

// ---- errors -------------------------------------------------------------------

// The code passed up is the one the report answers: internal codes such as
// 6101 ("time-series operators not allowed") become their public code.
int expr_throw(int code)
{
    // When the report answers 0, the original code is returned instead, so callers that test for
    // nonzero still stop.
    int rc = err_report(code);
    return rc ? rc : code;
}

int expr_unwind(int code) { return code; }

void expr_error_text(const char *text)
{
    uint8_t level = interp.output_level;
    interp.output_level = 3;
    disp_text(text);
    interp.output_level = level;
}

// ---- life cycle -----------------------------------------------------------------

bool expr_owns_literals(const compiled_expr *e)
{
    // A null owner counts as owning, so a zero-filled record can be reset or freed before its
    // first compile.
    return e->owner == nullptr || e->owner == e;
}

void expr_free_values(compiled_expr *e)
{
    if (expr_owns_literals(e)) {
        // The count is capped at the pool size, so the loop stays inside the 512 slots.
        int n = std::min(e->strlit_count, EXPR_MAX_STRLITS);
        for (int i = 0; i < n; ++i) {
            strval v = e->strlits[i];
            e->strlits[i] = nullptr;
            // This test comes first because a tagged reference must not be followed as a pointer
            // by the code below.
            if (v == nullptr || gso_is_status(v)) continue;  // null or tagged reference
            if (strval_is_short(v)) {
                // A short literal is a heap block of its own size, never a pool block.
                std::free(v);
                continue;
            }
            // The not-owned mark is consulted for long strings only; a short literal has already
            // been freed above whatever its mark says.
            if (e->strlit_not_owned[i]) continue;
            GSO *g = reinterpret_cast<GSO *>(v);
            g->flags &= static_cast<uint8_t>(~GSO_FLAG_BORROWED);
            strval_free(0, v);
        }
    }
    // A byte copy only drops its references: the original releases them.
    e->strlit_count = 0;
}

void expr_reset(compiled_expr *e)
{
    e->numlit_count = 0;
    expr_free_values(e);
    for (double &s : e->sum_acc) s = 0.0;
    // Ownership is claimed only after the old literals are dropped. Set earlier, it would make a
    // byte copy look like the original, and the copy would release strings that the original still
    // uses.
    e->owner = e;
}

// ---- compile entry points ---------------------------------------------------------

namespace {

// Bytes the scratch copy of an expression needs: the command-line capacity,
// and never less than the text that is scanned.
uint64_t scratch_size(const char *text)
{
    // The text is measured to the end of the line, not just to the end of the expression, since
    // the extent is not known before the scan. With a capacity of 1000 and 1500 characters left,
    // the result is 1501.
    uint64_t cap = interp.line_cap ? interp.line_cap : strval_cmdline_capacity();
    uint64_t need = std::strlen(text) + 1;
    return std::max(cap, need);
}

// The shared body of expr_compile and expr_compile_into once the record was
// reset: reserve, scan, compile, release.
int compile_from(parse_ctx *ctx, compiled_expr *e, int expected, int stop_at_bracket,
                 int scan_only, const char *names, int name_count, int wide)
{
    if (mac_capacity_ensure() != 0 || interp.workbuf.base == nullptr) return 9710;
    char *copy = workbuf_take_n(scratch_size(ctx->position));
    if (!copy) return 9710;  // "unexpectedly out of memory" was printed

    // Stored before the scan, because expr_scan moves ctx->position past the expression; the new
    // position then becomes text_end.
    e->text_start = ctx->position;
    int rc = expr_scan(ctx, copy, stop_at_bracket, wide);
    if (rc == 0) {
        e->text_end = ctx->position;
        if (!scan_only) {
            if (names) {
                e->var_names = names;
                e->var_count = name_count;
            } else {
                e->var_names = dsa_sys.mirror.nam;
                e->var_count = static_cast<int32_t>(dsa_sys.mirror.K);
            }
            rc = expr_compile_text(ctx, copy, e, expected);
            // The name table is only borrowed for the compile, so the record does not keep a
            // pointer to a table that may later move or change.
            e->var_names = nullptr;
            e->var_count = 0;
        }
    }
    workbuf_release(copy);
    // A failed compile leaves no literals behind, so the caller has nothing to release. text_start
    // and the code words already written are not cleared.
    if (rc != 0) {
        e->numlit_count = 0;
        expr_free_values(e);
    }
    return rc;
}

}  // namespace

int expr_compile(parse_ctx *ctx, compiled_expr *e, int expected, int stop_at_bracket,
                 int scan_only, const char *names, int name_count)
{
    // The reset leaves var_collector alone, so the caller must have set it to a collector or to
    // null beforehand.
    expr_reset(e);
    expr_cs.join_mode = 0;
    return compile_from(ctx, e, expected, stop_at_bracket, scan_only, names, name_count, 0);
}

int expr_compile_equation(parse_ctx *ctx, compiled_expr *left, compiled_expr *right, const char *names,
                          int name_count)
{
    // The destructor restores the switch on each return path, including the early ones. The saved
    // value is taken by the member initializer, before the constructor body sets the switch to 1.
    struct mode_scope {
        uint8_t saved = expr_cs.linear_test;
        mode_scope() { expr_cs.linear_test = 1; }
        ~mode_scope() { expr_cs.linear_test = saved; }
    } mode;
    if (int rc = expr_compile(ctx, left, EXPR_EXPECT_NUMERIC, 0, 0, names, name_count)) return rc;
    char *p = ctx->position;
    while (*p == ' ') ++p;
    if (*p != '=') return expr_throw(198);
    // The right side starts just after the "=". If it fails to compile, its own record is emptied,
    // but left stays compiled and keeps its literals until the caller frees them.
    ctx->position = p + 1;
    return expr_compile(ctx, right, EXPR_EXPECT_NUMERIC, 0, 0, names, name_count);
}

int expr_compile_line(compiled_expr *e)
{
    // The earlier value is put back rather than 0, so a caller that already had the switch on
    // keeps it on.
    uint8_t saved = expr_cs.constraint;
    expr_cs.constraint = 1;
    int rc = expr_compile(&interp.parse, e, EXPR_EXPECT_NUMERIC, 0, 0, nullptr, 0);
    expr_cs.constraint = saved;
    return rc;
}

int expr_compile_into(compiled_expr *e)
{
    expr_reset(e);
    e->var_collector = nullptr;
    // Join mode is on only for this call and goes back to 0 on success and failure alike, since
    // compile_from reports errors by return value.
    expr_cs.join_mode = 1;
    int rc = compile_from(&interp.parse, e, EXPR_EXPECT_NUM_OR_MAT, 0, 0, nullptr, 0, 1);
    expr_cs.join_mode = 0;
    return rc;
}

// On failure the literals added so far stay in the record. compile_from releases them; any other
// caller has to do so itself.
int expr_compile_text(parse_ctx *, const char *text, compiled_expr *e, int expected)
{
    // A record that compiles literals of its own owns them from here on.
    if (e->strlit_count == 0) e->owner = e;

    e->needs_matrix_work = 0;
    e->stop_code = 0;
    // Both indexes name the last used slot, so -1 means empty and the first code word lands at
    // index 0.
    e->code_last = -1;
    e->sum_last = -1;
    e->stop_gives_zero = 0;
    e->pool_id = 0;
    e->parallel_safe = 1;
    e->one_pass_safe = 1;

    size_t length = std::strlen(text);
    expr_text_index index;
    expr_cframe frame;
    frame.e = e;
    // The index only speeds up scans. When it cannot be built, frame.index stays null and the
    // parser walks the text instead.
    if (expr_index_build(&index, text, length)) frame.index = &index;
    expr_cs.in_missing = 0;
    expr_cs.matrix_mode = (expected == EXPR_EXPECT_MATRIX || expected == EXPR_EXPECT_NUM_OR_MAT);
    expr_cs.variable_mode = !expr_cs.matrix_mode;
    expr_cs.names_restricted = 0;
    expr_cs.ts_loaded = 0;

    // The frame lives on this function's stack, so the previous pointer must be put back before
    // returning, even on error.
    expr_cframe *previous = expr_cs.frame;
    expr_cs.frame = &frame;
    int rc = expr_parse(text, text + length);
    expr_cs.frame = previous;
    if (rc != 0) return rc;

    if (frame.depth < 1) return expr_throw(109);
    // The bottom entry is the value of the whole expression. The compile-time kinds and the result
    // kinds are numbered differently (a matrix is 2 here and 4 in the record), so they are mapped,
    // not copied.
    switch (frame.types[0]) {
    case ET_NUM: e->result_kind = EXPR_RESULT_NUMERIC; break;
    case ET_STR: e->result_kind = EXPR_RESULT_STRING; break;
    case ET_MAT: e->result_kind = EXPR_RESULT_MATRIX; break;
    default: return expr_throw(109);
    }
    bool ok;
    // For example, a string result (1) passes when either kind is expected (3), while a matrix
    // result (4) gives 109.
    switch (expected) {
    case EXPR_EXPECT_NUMERIC: ok = e->result_kind == EXPR_RESULT_NUMERIC; break;
    case EXPR_EXPECT_STRING: ok = e->result_kind == EXPR_RESULT_STRING; break;
    case EXPR_EXPECT_EITHER: ok = e->result_kind != EXPR_RESULT_MATRIX; break;
    case EXPR_EXPECT_MATRIX: ok = e->result_kind == EXPR_RESULT_MATRIX; break;
    case EXPR_EXPECT_NUM_OR_MAT: ok = e->result_kind != EXPR_RESULT_STRING; break;
    default: ok = false; break;
    }
    return ok ? 0 : expr_throw(109);
}

// ---- referenced-variable collector -------------------------------------------------

void expr_collector_free(expr_var_collector *c, int release)
{
    if (!c) return;
    // With release 0 the arrays are only forgotten, for a collector whose arrays are still held
    // elsewhere.
    if (release) {
        std::free(c->vars);
        std::free(c->ts_terms);
        std::free(c->fv_terms);
    }
    c->vars = nullptr;
    c->ts_terms = nullptr;
    c->fv_terms = nullptr;
    c->var_count = c->ts_count = c->fv_count = 0;
    c->capacity = 0;
}

namespace {

// All three lists grow by 100 entries at once; new term slots are zeroed.
int collector_grow(expr_var_collector *c)
{
    // The new arrays are all obtained before the old ones are touched, so running out of memory
    // leaves the collector as it was. Capacity goes 0, 100, 200 and so on.
    int cap = c->capacity + 100;
    auto *vars = static_cast<int32_t *>(std::calloc(cap, sizeof(int32_t)));
    auto *ts = static_cast<expr_term_entry *>(std::calloc(cap, sizeof(expr_term_entry)));
    auto *fv = static_cast<expr_term_entry *>(std::calloc(cap, sizeof(expr_term_entry)));
    if (!vars || !ts || !fv) {
        std::free(vars);
        std::free(ts);
        std::free(fv);
        return 1;
    }
    if (c->capacity > 0) {
        if (c->vars) std::memcpy(vars, c->vars, sizeof(int32_t) * c->var_count);
        if (c->ts_terms) std::memcpy(ts, c->ts_terms, sizeof(expr_term_entry) * c->ts_count);
        if (c->fv_terms) std::memcpy(fv, c->fv_terms, sizeof(expr_term_entry) * c->fv_count);
    }
    std::free(c->vars);
    std::free(c->ts_terms);
    std::free(c->fv_terms);
    c->vars = vars;
    c->ts_terms = ts;
    c->fv_terms = fv;
    c->capacity = cap;
    return 0;
}

// list points at the collector's own field, so after collector_grow replaces the arrays, *list
// already names the new one. The term's variable number is added too, which may itself grow all
// three lists.
int add_term(expr_var_collector *c, const expr_term_entry *t, expr_term_entry **list, int32_t *count)
{
    if (!c || !t) return 1;
    if (*count >= c->capacity && collector_grow(c)) return 1;
    (*list)[(*count)++] = *t;
    return expr_collector_add_var(c, t->var);
}

}  // namespace

int expr_collector_add_var(expr_var_collector *c, int var)
{
    if (!c) return 1;
    if (c->var_count >= c->capacity) {
        // Duplicates are squeezed out only when the list is full. With 100 entries of which 40 are
        // distinct, the count drops to 40 and no memory is needed; with 100 distinct ones the list
        // grows to 200. Readers must therefore expect duplicates and cannot rely on the order of
        // first use.
        if (c->vars && c->var_count > 0) {
            std::sort(c->vars, c->vars + c->var_count);
            c->var_count = static_cast<int32_t>(std::unique(c->vars, c->vars + c->var_count) - c->vars);
        }
        if (c->var_count >= c->capacity && collector_grow(c)) return 1;
    }
    c->vars[c->var_count++] = var;
    return 0;
}

int expr_collector_add_ts_term(expr_var_collector *c, const expr_term_entry *t)
{
    return c ? add_term(c, t, &c->ts_terms, &c->ts_count) : 1;
}

int expr_collector_add_fv_term(expr_var_collector *c, const expr_term_entry *t)
{
    return c ? add_term(c, t, &c->fv_terms, &c->fv_count) : 1;
}
